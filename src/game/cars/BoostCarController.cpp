/*
 * Adds input, upgrade scaling and height tracking to the shared launch car. Each frame, ReadInput
 * turns keys or touch into motorInput and _manualBoost; each physics step turns these into wheel
 * torque and, through the inherited Boost, a forward push. Boost calls back into BoostPaused and
 * BoostForce here, so manual boost and the upgrade level act inside that shared step.
 */
#include "game/cars/BoostCarController.h"

#include <algorithm>

#include "app/AppService.h"
#include "engine/Engine.h"
#include "game/cars/UpgradeLevels.h"
#include "game/cars/VerticalForces.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

void BoostCarController::OnCreate() {
  LaunchCarController::OnCreate();
  if (app::AppService* service = app::AppService::Instance()) {
    _manualBoostEnabled = service->ManualBoostEnabled();
  }
}

void BoostCarController::OnFirstFrame() {
  LaunchCarController::OnFirstFrame();
  // Kept as the full amount for BoostPercent, because Boost counts boostTime itself down.
  _baseBoostTime = boostTime;
}

void BoostCarController::Initialize(GameControllerScript* gc, engine::SceneObject* ramp) {
  AttachToLevel(gc, ramp, false);
}

int BoostCarController::currentEngineLevel() const { return CurrentEngineLevel(engine().prefs()); }
int BoostCarController::currentBoostLevel() const { return CurrentBoostLevel(engine().prefs()); }

float BoostCarController::GetVY() const { return rigid ? rigid->velocity().y : 0.f; }

float BoostCarController::MotorTorqueAt(int engineLevel) const {
  return motorTorque + motorTorqueUpgrade * static_cast<float>(engineLevel);
}

// With the default strengths, level 2 and a 0.02 s step: (1000 + 200) * 360 * 0.02 = 8640.
float BoostCarController::BoostForceAt(int boostLevel, float stepLength) const {
  return (boostTorque + boostTorqueUpgrade * static_cast<float>(boostLevel)) * kBoostForceScale *
         stepLength;
}

float BoostCarController::BoostPercent() const {
  // A car authored with no boost has nothing left, rather than 0/0.
  return _baseBoostTime > 0.f ? boostTime / _baseBoostTime : 0.f;
}

void BoostCarController::OnFrame() {
  ReadInput();
  UpdateWheelVisuals();
  if (_setBoostPercent) _setBoostPercent(BoostPercent());
  BaseCarController::OnFrame();
}

void BoostCarController::ReadInput() {
  const engine::Input& input = engine().input();
  if (inputType == InputType::PC) {
    const float axis = input.GetAxis("Vertical");
    if (_isControllable) motorInput = axis;
    // Set even without control, so the boost can still be held after the driving has ended.
    _manualBoost = axis > 0.f;
  } else if (input.touchCount() == 0) {
    _manualBoost = false;
  } else {
    const engine::Touch& touch = input.GetTouch(0);
    _manualBoost = true;
    if (!_isControllable) {
      motorInput = 0.f;
      return;
    }
    FollowThrottleTouch(touch);
  }
  // A backward axis of -0.5 becomes 0, which ApplyWheelTorques turns into full braking.
  motorInput = _isControllable ? std::clamp(motorInput, 0.f, 1.f) : 0.f;
}

void BoostCarController::OnPhysicsStep() {
  BaseCarController::OnPhysicsStep();
  ApplyWheelTorques(MotorTorqueAt(currentEngineLevel()) * motorInput);
  Boost();
  if (rigid) ApplyVerticalLevelForces(gameController.get(), *rigid);
  const float y = transform().position().y;
  if (y > topY) topY = y;
  // Latches: with topY at 12, a height of 10.9 sets it, and climbing again does not clear it.
  if (y < topY - 1.f) falling = true;
}

}  // namespace rampline::game
