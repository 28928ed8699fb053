/*
 * Runs the boost-car level that is flown from a launcher over a single course piece. OnCreate
 * places the piece and connects the unlock markers, obstacles and finishers to this level.
 * OnFirstFrame finds the launcher, from which Init takes the start of the distance and
 * CheckGameEnd decides whether the flight has begun. StartLevel and Launch give and take back
 * control of the car that CreateCar stored in _boostCar.
 */
#include "game/level/variants/RampGameController.h"

#include "engine/Engine.h"
#include "game/cars/BoostCarController.h"
#include "game/constants/Constants.h"
#include "game/course/EndTarget.h"
#include "game/course/NewCarUnlockScript.h"
#include "game/course/RampFinisher.h"
#include "game/course/RampLauncher.h"
#include "game/level/variants/BoostLevelSupport.h"
#include "game/level/variants/CourseWiring.h"

namespace rampline::game {

void RampGameController::OnCreate() {
  GameControllerScript::OnCreate();
  // A bonus level uses its one piece whatever the car variant is. If the chosen template is null,
  // no piece is placed and the wiring below goes on with what the scene holds.
  const engine::TemplateRef piece =
      _isBonusLevel ? bonusLevel : PickForVariant(obstaclesVariant, _carsVariant);
  if (piece) {
    _coursePiece = engine().Instantiate(*piece, engine::Vec3(0.f, 0.f, kCoursePieceZ),
                                        engine::Quat(1.f, 0.f, 0.f, 0.f));
  }
  for (size_t k = 0; k < carUnlockObjects.size(); ++k) {
    // Searches the whole scene and not just the new piece, so a marker may belong to either; the
    // piece has to be placed first for its own markers to be found.
    engine::SceneObject* marker =
        engine().FindObject("NewCarUnlockHorizontal" + std::to_string(k), true);
    carUnlockObjects[k] = marker ? marker->GetComponent<NewCarUnlockScript>() : nullptr;
    // The slot is still filled on a bonus level; only the marker object is switched off.
    if (marker && _isBonusLevel) marker->SetActive(false);
  }
  WireObstacles(*this, "HorizontalObstacle");
  // Finishers need this level handed to them, and this too must follow the placing of the piece so
  // that its finishers are included.
  for (RampFinisher* finisher : engine().FindObjectsOfType<RampFinisher>(true)) {
    finisher->Initialize(this);
  }
}

void RampGameController::OnFirstFrame() {
  _levelType = LevelType::Ramp;
  // Without a launcher Init leaves the start position alone and CheckGameEnd goes no further than
  // the base test.
  _launcher = engine().FindObjectOfType<RampLauncher>();
  GameControllerScript::OnFirstFrame();
}

void RampGameController::Init() {
  _levelTarget = Constants::GameValues::BaseObstacleCount[static_cast<size_t>(
      Constants::SceneIndex(_stageId))];
  CreateCar(Constants::StageInCycle(_stageId));
  // Measured from the launcher itself, with no offset: a launcher at z -20 and a car at z -65 give
  // a distance of 45.
  if (_launcher) _startPosition = _launcher->transform().position().z;
}

void RampGameController::OnFrame() {
  if (_updateScore && _car) {
    _score = DistanceAlongMinusZ(_score, _car->transform().position().z, _startPosition);
  }
  GameControllerScript::OnFrame();
}

bool RampGameController::CheckGameEnd() {
  if (GameControllerScript::CheckGameEnd()) return true;
  if (!_car || !_launcher) return false;
  const float z = _car->transform().position().z;
  // A car that is slow or standing on the start ramp must not start the countdown, so nothing
  // below counts before the launcher is passed.
  if (!(z < _launcher->transform().position().z)) return false;
  if (_levelUp) StartEndCountdown(*this);
  // A missing car controller is passed on as a null body, which NearlyStopped treats as still
  // moving.
  if (NearlyStopped(_boostCar ? _boostCar->rigid.get() : nullptr)) StartEndCountdown(*this);
  if (endTarget && z < endTarget->transform().position().z) StartEndCountdown(*this);
  return false;
}

void RampGameController::StartLevel() {
  GameControllerScript::StartLevel();
  HandBoostCarToPlayer(*this, _boostCar.get(), true);
}

void RampGameController::CreateCar(int /*stageId*/) {
  // The origin stands in when the scene sets no spawn point.
  const engine::Vec3 at = spawnPoint ? spawnPoint->transform().position() : engine::Vec3(0.f);
  _boostCar = CreateBoostCar(*this, at, ramp.get());
}

void RampGameController::Launch() { ReleaseBoostCar(_boostCar.get()); }

}  // namespace rampline::game
