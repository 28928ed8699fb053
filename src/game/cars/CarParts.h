#pragma once
// Pieces the launch cars share: touch phases, the visible wheels, the sideways
// speed clamp at a contact, and the start ramp's ignored contacts.
#include "engine/Input.h"
#include "engine/Math.h"

namespace rampline::engine {
class SceneObject;
namespace physics {
class WheelCollider;
}
}  // namespace rampline::engine

namespace rampline::game {

// The object carries the course's launcher marker.
bool CarriesLauncher(const engine::SceneObject& object);

// The touch ended or was cancelled.
bool TouchIsOver(const engine::Touch& touch);

// Puts the visible wheel where the ground is: a ray down the wheel from its centre,
// as long as suspension plus radius (scaled with the car); on a hit outside the
// car, one radius above the hit point, otherwise fully hanging.
void PlaceWheelModelOnGround(const engine::SceneObject& car,
                             const engine::physics::WheelCollider& wheel,
                             engine::SceneObject* model);

// The visible wheel takes the collider's rotation turned by its spin and steer angle.
void SpinWheelModel(const engine::physics::WheelCollider& wheel, engine::SceneObject* model,
                    float wheelRotation);

// A contact leaves at most 1 unit a second of sideways (x) speed.
engine::Vec3 ClampSidewaysSpeed(engine::Vec3 velocity);

// The car's box and mesh colliders (only solid ones when `solidOnly`) no longer
// touch the ramp's collider; nothing when the ramp has none.
void IgnoreRampContacts(engine::SceneObject& car, engine::SceneObject& ramp, bool solidOnly);

}  // namespace rampline::game
