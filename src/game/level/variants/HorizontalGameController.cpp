/*
 * Runs the boost-car level whose course is laid out by the CreateRampObstacles component on the
 * start ramp. OnFirstFrame gives the unlock objects their car models, and Init creates the car,
 * has the course built and takes the start and finish from the result. StartLevel hands the car to
 * the player and Launch releases it, while OnFrame and CheckGameEnd put distance and end tests in
 * front of or behind the base versions.
 */
#include "game/level/variants/HorizontalGameController.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "game/cars/BoostCarController.h"
#include "game/constants/Constants.h"
#include "game/course/CreateRampObstacles.h"
#include "game/course/NewCarUnlockScript.h"
#include "game/course/RampLauncher.h"
#include "game/level/variants/BoostLevelSupport.h"

namespace rampline::game {

// Looked up anew on each call; null when there is no ramp or the ramp lacks the component, so
// callers have to test the result.
CreateRampObstacles* HorizontalGameController::builder() const {
  return ramp ? ramp->GetComponent<CreateRampObstacles>() : nullptr;
}

void HorizontalGameController::OnFirstFrame() {
  const auto& cars = CurrentCarTemplates();
  for (size_t k = 0; k < carUnlockObjects.size(); ++k) {
    if (!carUnlockObjects[k]) continue;
    // Template 0 is skipped, so unlock object k shows car k + 1. With 4 templates, object 2 gets
    // template 3 and object 3 gets null.
    carUnlockObjects[k]->carModel = k + 1 < cars.size() ? cars[k + 1] : nullptr;
  }
  _levelType = LevelType::HorizontalBoost;
  _launcher = engine().FindObjectOfType<RampLauncher>();
  GameControllerScript::OnFirstFrame();
}

void HorizontalGameController::Init() {
  // Bonus levels share one fixed target; the others look theirs up by the scene of the stage.
  _levelTarget = _isBonusLevel ? Constants::GameValues::BonusLevelObstacleCount
                               : Constants::GameValues::BaseObstacleCount[static_cast<size_t>(
                                     Constants::SceneIndex(_stageId))];
  const int stageInCycle = Constants::StageInCycle(_stageId);
  CreateCar(stageInCycle);
  CreateRampObstacles* course = builder();
  // Stops with the car already made but no course; the start and finish positions keep their
  // earlier values.
  if (!course) {
    engine::EngineLog::Error("HorizontalGameController: the ramp has no CreateRampObstacles");
    return;
  }
  course->CreateRamps(stageInCycle, this, _carsVariant);
  // endRamp is read only after CreateRamps has laid out the course. The finish is 1.5 units beyond
  // it: an end ramp at z -200 gives -201.5.
  if (course->endRamp) _finishPosition = course->endRamp->transform().position().z - 1.5f;
  _startPosition = ramp->transform().position().z - 1.5f;
}

void HorizontalGameController::OnFrame() {
  if (_updateScore && _car) {
    _score = DistanceAlongMinusZ(_score, _car->transform().position().z, _startPosition);
  }
  GameControllerScript::OnFrame();
}

bool HorizontalGameController::CheckGameEnd() {
  if (GameControllerScript::CheckGameEnd()) return true;
  if (!_car || !ramp) return false;
  const float z = _car->transform().position().z;
  if (!(z < ramp->transform().position().z)) return false;
  // A level-up starts the countdown too, but only once the car is past the ramp, because of the
  // early return above.
  if (_levelUp) StartEndCountdown(*this);
  if (NearlyStopped(_boostCar ? _boostCar->rigid.get() : nullptr)) StartEndCountdown(*this);
  CreateRampObstacles* course = builder();
  if (course && course->barrier && z < course->barrier->transform().position().z) {
    StartEndCountdown(*this);
  }
  return false;
}

void HorizontalGameController::StartLevel() {
  GameControllerScript::StartLevel();
  HandBoostCarToPlayer(*this, _boostCar.get(), true);
}

void HorizontalGameController::CreateCar(int /*stageId*/) {
  // Without a spawn point the car is made at the origin.
  const engine::Vec3 at = spawnPoint ? spawnPoint->transform().position() : engine::Vec3(0.f);
  _boostCar = CreateBoostCar(*this, at, ramp.get());
}

// Safe to reach without a car: ReleaseBoostCar returns at once on null.
void HorizontalGameController::Launch() { ReleaseBoostCar(_boostCar.get()); }

}  // namespace rampline::game
