#pragma once
// Value types of the physics layer that game code and content files use: force
// modes, per-axis constraints, query options, ray hits, springs and tyre curves.
#include <array>
#include <cstdint>
#include <limits>
#include <utility>

#include "engine/FieldCodec.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace rampline::engine {
class SceneObject;
}

namespace rampline::engine::physics {

class Collider;
class Rigidbody;

// How AddForce and AddTorque read their argument.
enum class ForceMode {
  Force = 0,           // newtons, spread over the step (mass matters)
  Acceleration = 5,    // m/s², spread over the step (mass ignored)
  Impulse = 1,         // N·s, at once (mass matters)
  VelocityChange = 2,  // m/s, at once (mass ignored)
};

// Axes a body may not move along or turn about (world axes).
enum class RigidbodyConstraints : uint32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) | static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator&(RigidbodyConstraints a, RigidbodyConstraints b) {
  return static_cast<RigidbodyConstraints>(static_cast<uint32_t>(a) & static_cast<uint32_t>(b));
}
constexpr RigidbodyConstraints operator~(RigidbodyConstraints a) {
  return static_cast<RigidbodyConstraints>(~static_cast<uint32_t>(a) & 126u);
}
constexpr bool HasFlag(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (static_cast<uint32_t>(set) & static_cast<uint32_t>(flag)) == static_cast<uint32_t>(flag);
}

// Whether a query reports trigger colliders.
enum class QueryTriggerInteraction {
  UseGlobal = 0,  // PhysicsWorld::queriesHitTriggers decides
  Ignore = 1,
  Collide = 2,
};

// Layer masks for queries: bit n selects layer n.
constexpr int kAllLayers = -1;
constexpr int kIgnoreRaycastLayer = 2;
constexpr int kDefaultRaycastLayers = ~(1 << kIgnoreRaycastLayer);
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// One ray-cast hit.
struct RaycastHit {
  Handle<Collider> collider;
  Handle<SceneObject> object;   // the collider's object
  Handle<Rigidbody> rigidbody;  // the body the collider belongs to, if any
  Vec3 point{0.f, 0.f, 0.f};
  Vec3 normal{0.f, 1.f, 0.f};
  float distance = 0.f;
};

// Wheel suspension: spring (N/m), damper (N·s/m) and the rest point along the
// travel (0 fully extended, 1 fully compressed).
struct JointSpring {
  float spring = 35000.f;
  float damper = 4500.f;
  float targetPosition = 0.5f;
};

// Tyre force coefficient against slip: rises linearly to the extremum, falls to
// the asymptote, stays there. The force is coefficient × stiffness × load.
struct WheelFrictionCurve {
  float extremumSlip = 0.4f;
  float extremumValue = 1.f;
  float asymptoteSlip = 0.8f;
  float asymptoteValue = 0.5f;
  float stiffness = 1.f;

  float Evaluate(float slip) const;
};

// What a grounded wheel touches.
struct WheelHit {
  Handle<Collider> collider;
  Vec3 point{0.f, 0.f, 0.f};
  Vec3 normal{0.f, 1.f, 0.f};
  Vec3 forwardDir{0.f, 0.f, 1.f};
  Vec3 sidewaysDir{1.f, 0.f, 0.f};
  float force = 0.f;         // suspension force, newtons
  float forwardSlip = 0.f;   // (wheel surface speed − ground speed) / ground speed
  float sidewaysSlip = 0.f;  // sideways speed / forward speed
};

}  // namespace rampline::engine::physics

namespace rampline::engine {

template <>
struct EnumNames<physics::ForceMode> {
  static constexpr std::array<std::pair<const char*, physics::ForceMode>, 4> kNames{{
      {"Force", physics::ForceMode::Force},
      {"Acceleration", physics::ForceMode::Acceleration},
      {"Impulse", physics::ForceMode::Impulse},
      {"VelocityChange", physics::ForceMode::VelocityChange},
  }};
};

template <>
struct EnumNames<physics::QueryTriggerInteraction> {
  static constexpr std::array<std::pair<const char*, physics::QueryTriggerInteraction>, 3> kNames{{
      {"UseGlobal", physics::QueryTriggerInteraction::UseGlobal},
      {"Ignore", physics::QueryTriggerInteraction::Ignore},
      {"Collide", physics::QueryTriggerInteraction::Collide},
  }};
};

// Constraints read as a number or a list of flag names: ["FreezePositionX", "FreezeRotation"].
template <>
struct FieldCodec<physics::RigidbodyConstraints> {
  static void Read(const Json& j, physics::RigidbodyConstraints& out, LoadContext& ctx);
};

template <>
struct FieldCodec<physics::JointSpring> : StructCodec<physics::JointSpring> {
  static void Describe(StructFields<physics::JointSpring>& f) {
    f.Field("spring", &physics::JointSpring::spring)
        .Field("damper", &physics::JointSpring::damper)
        .Field("targetPosition", &physics::JointSpring::targetPosition);
  }
};

template <>
struct FieldCodec<physics::WheelFrictionCurve> : StructCodec<physics::WheelFrictionCurve> {
  static void Describe(StructFields<physics::WheelFrictionCurve>& f) {
    f.Field("extremumSlip", &physics::WheelFrictionCurve::extremumSlip)
        .Field("extremumValue", &physics::WheelFrictionCurve::extremumValue)
        .Field("asymptoteSlip", &physics::WheelFrictionCurve::asymptoteSlip)
        .Field("asymptoteValue", &physics::WheelFrictionCurve::asymptoteValue)
        .Field("stiffness", &physics::WheelFrictionCurve::stiffness);
  }
};

}  // namespace rampline::engine
