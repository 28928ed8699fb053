#pragma once
// Vector, rotation and colour types of the engine (glm underneath), and the few
// conversions every layer needs. Rotations in content files are Euler degrees.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace rampline::engine {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// RGBA, each channel 0..1.
struct Color {
  float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
  friend bool operator==(const Color&, const Color&) = default;
};

// Euler angles in degrees, applied Z, then X, then Y (yaw last), as authored.
Quat QuatFromEulerDegrees(const Vec3& euler);
Vec3 EulerDegreesFromQuat(const Quat& q);

inline const Vec3 kVec3Zero{0.f, 0.f, 0.f};
inline const Vec3 kVec3One{1.f, 1.f, 1.f};
inline const Vec3 kVec3Up{0.f, 1.f, 0.f};
inline const Vec3 kVec3Forward{0.f, 0.f, 1.f};
inline const Vec3 kVec3Right{1.f, 0.f, 0.f};
inline const Quat kQuatIdentity{1.f, 0.f, 0.f, 0.f};

float MoveTowards(float current, float target, float maxDelta);
float Lerp(float a, float b, float t);       // t clamped to 0..1
float InverseLerp(float a, float b, float v);  // clamped to 0..1, 0 when a == b
float Clamp01(float v);
float DeltaAngleDegrees(float from, float to);  // shortest signed difference

}  // namespace rampline::engine
