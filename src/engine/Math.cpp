/*
 * Converts between Euler degrees and quaternions and supplies small scalar helpers for easing,
 * interpolation and angles.
 */
#include "engine/Math.h"

#include <algorithm>
#include <cmath>

namespace rampline::engine {

Quat QuatFromEulerDegrees(const Vec3& euler) {
  const Vec3 r = glm::radians(euler);
  const Quat qx = glm::angleAxis(r.x, kVec3Right);
  const Quat qy = glm::angleAxis(r.y, kVec3Up);
  const Quat qz = glm::angleAxis(r.z, kVec3Forward);
  return qy * qx * qz;
}

Vec3 EulerDegreesFromQuat(const Quat& q) {
  // Inverse of QuatFromEulerDegrees (Y * X * Z order).
  const Mat4 m = glm::mat4_cast(q);
  // glm indexes column first, so this is the sine of the X angle. Rounding can push it past 1,
  // hence the clamp before asin.
  const float sx = -m[2][1];
  float x = std::asin(std::clamp(sx, -1.f, 1.f));
  float y, z;
  if (std::abs(sx) < 0.9999f) {
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {
    // Near X = ±90 degrees, Y and Z turn about the same axis; Z is set to 0 and Y carries the
    // combined turn.
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0.f;
  }
  Vec3 deg = glm::degrees(Vec3{x, y, z});
  for (int i = 0; i < 3; ++i) {
    // Negative angles wrap upward: -30 becomes 330.
    if (deg[i] < 0.f) deg[i] += 360.f;
  }
  return deg;
}

float MoveTowards(float current, float target, float maxDelta) {
  // Landing on the target within one step prevents overshoot.
  if (std::abs(target - current) <= maxDelta) return target;
  return current + (target > current ? maxDelta : -maxDelta);
}

float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }

float InverseLerp(float a, float b, float v) {
  if (a == b) return 0.f;
  return Clamp01((v - a) / (b - a));
}

float Clamp01(float v) { return std::clamp(v, 0.f, 1.f); }

float DeltaAngleDegrees(float from, float to) {
  // From 350 to 10, fmod gives -340, and adding 360 yields 20.
  float d = std::fmod(to - from, 360.f);
  if (d > 180.f) d -= 360.f;
  if (d < -180.f) d += 360.f;
  return d;
}

}  // namespace rampline::engine
