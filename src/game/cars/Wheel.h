#pragma once
// One wheel of a launch car, set in the car's template: the physics wheel, the
// visible wheel it moves, and which torques it takes.
#include "engine/FieldCodec.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/ParticleSystem.h"

namespace rampline::game {

struct Wheel {
  engine::Handle<engine::physics::WheelCollider> wheelCollider;
  engine::Handle<engine::SceneObject> wheelModel;
  bool canSteering = false;  // not used by the launch cars
  bool canTorque = true;
  bool canBrake = true;
  float wheelRotation = 0.f;                                 // accumulated spin, degrees
  float slip = 0.f;                                          // not used
  int lastSkidmark = -1;                                     // not used
  engine::Handle<engine::render::ParticleSystem> particles;  // not used
  // The emission module of `particles` (this engine keeps it on the system itself); not used.
  engine::Handle<engine::render::ParticleSystem> emission;
};

}  // namespace rampline::game

namespace rampline::engine {
template <>
struct FieldCodec<game::Wheel> : StructCodec<game::Wheel> {
  static void Describe(StructFields<game::Wheel>& f) {
    f.Field("wheelCollider", &game::Wheel::wheelCollider)
        .Field("wheelModel", &game::Wheel::wheelModel)
        .Field("canSteering", &game::Wheel::canSteering)
        .Field("canTorque", &game::Wheel::canTorque)
        .Field("canBrake", &game::Wheel::canBrake)
        .Field("wheelRotation", &game::Wheel::wheelRotation)
        .Field("slip", &game::Wheel::slip)
        .Field("lastSkidmark", &game::Wheel::lastSkidmark)
        .Field("particles", &game::Wheel::particles)
        .Field("emission", &game::Wheel::emission);
  }
};
}  // namespace rampline::engine
