/*
 * Turns the throttle into wheel torque and boost, both scaled by upgrade levels. Input is read
 * once per frame and kept in motorInput, which the physics steps then use.
 */
#include "game/cars/RampCarController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/cars/UpgradeLevels.h"

namespace rampline::game {

float RampCarController::UpgradeFactor(int level) {
  // Level 0 gives 1, level 50 gives 5.5 and level 100 gives 10.
  return engine::Lerp(1.f, 10.f, static_cast<float>(level) / 100.f);
}

void RampCarController::Initialize(GameControllerScript* gc, engine::SceneObject* ramp) {
  AttachToLevel(gc, ramp, true);
}

void RampCarController::OnFrame() {
  ReadInput();
  UpdateWheelVisuals();
  BaseCarController::OnFrame();
}

void RampCarController::ReadInput() {
  if (!_isControllable) {
    motorInput = 0.f;
    return;
  }
  const engine::Input& input = engine().input();
  if (inputType == InputType::PC) {
    motorInput = input.GetAxis("Vertical");
  } else if (input.touchCount() > 0) {
    // Letting go also re-arms the boost start sound.
    if (FollowThrottleTouch(input.GetTouch(0))) _boostStarted = false;
  }
  // A negative axis value becomes 0, so this car has no reverse.
  motorInput = std::clamp(motorInput, 0.f, 1.f);
}

void RampCarController::OnPhysicsStep() {
  BaseCarController::OnPhysicsStep();
  // The level is read from the preferences at every step, so an upgrade bought meanwhile counts
  // from the next one.
  ApplyWheelTorques(motorTorque * motorInput * UpgradeFactor(CurrentEngineLevel(engine().prefs())));
  Boost();
}

float RampCarController::BoostForce(float stepLength) const {
  return boostTorque * 3.f * stepLength * 120.f *
         UpgradeFactor(CurrentBoostLevel(engine().prefs()));
}

}  // namespace rampline::game
