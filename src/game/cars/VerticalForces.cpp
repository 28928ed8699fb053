/*
 * Looks up a car's force row and applies it to the body, doing nothing off vertical levels or at
 * height 35 and below. It keeps no state, so it has to be called at every physics step for the
 * push to last.
 */
#include "game/cars/VerticalForces.h"

#include "engine/physics/Rigidbody.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {
namespace {
constexpr float kForcesAboveHeight = 35.f;
constexpr float kTipAboveVerticalSpeed = 5.f;
}  // namespace

VerticalForce VerticalForceFor(int carId, int carsVariant) {
  // Variant 0 takes the first row and any other variant the second; car ids outside 0 to 2 share
  // one row whatever the variant.
  const bool first = carsVariant == 0;
  switch (carId) {
    case 0:
      return first ? VerticalForce{-150.f, 50.f, -2.f} : VerticalForce{-150.f, 25.f, -1.f};
    case 1:
      return first ? VerticalForce{-150.f, 150.f, -4.f} : VerticalForce{-175.f, 75.f, -2.5f};
    case 2:
      return first ? VerticalForce{-150.f, 150.f, -4.f} : VerticalForce{-200.f, 50.f, -2.f};
    default:
      return VerticalForce{-150.f, 15.f, -1.f};
  }
}

void ApplyVerticalLevelForces(const GameControllerScript* level, engine::physics::Rigidbody& body) {
  if (!level || level->_levelType != LevelType::Vertical) return;
  if (body.position().y <= kForcesAboveHeight) return;
  const VerticalForce f = VerticalForceFor(level->currentCarId, level->_carsVariant);
  // An impulse is not scaled by the step length, so the total push per second grows with the
  // physics rate.
  body.AddForce(engine::Vec3(0.f, 0.f, f.impulseZ), engine::physics::ForceMode::Impulse);
  if (body.velocity().y > kTipAboveVerticalSpeed) {
    // The body-local centre of mass plus the offset, used as a world point: the
    // tuned feel of the vertical ramps depends on it.
    const engine::Vec3 point = body.centerOfMass() + engine::Vec3(0.f, 0.f, f.pointOffsetZ);
    body.AddForceAtPosition(engine::Vec3(0.f, 0.f, f.forceZ), point);
  }
}

}  // namespace rampline::game
