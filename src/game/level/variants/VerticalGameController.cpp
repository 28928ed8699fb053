/*
 * Scores a level by the height the car gains. OnCreate places the ramp piece and keeps its RAMP
 * part, which CreateCar passes to the boost car, so OnCreate has to run before Init. Each frame
 * updates the score ahead of the base class's frame and then steers the camera through one-way
 * phases.
 */
#include "game/level/variants/VerticalGameController.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "game/cameras/CameraSimpleOrbit.h"
#include "game/cars/BoostCarController.h"
#include "game/constants/Constants.h"
#include "game/course/NewCarUnlockScript.h"
#include "game/course/RampLauncher.h"
#include "game/level/variants/BoostLevelSupport.h"
#include "game/level/variants/CourseWiring.h"

namespace rampline::game {

void VerticalGameController::OnCreate() {
  GameControllerScript::OnCreate();
  if (engine::TemplateRef piece = PickForVariant(rampVariant, _carsVariant)) {
    engine::SceneObject* copy = engine().Instantiate(*piece, engine::Vec3(0.f, -0.05f, -91.3f),
                                                     engine::Quat(1.f, 0.f, 0.f, 0.f));
    if (copy) {
      copy->transform().SetLocalScale(engine::Vec3(kRampScale));
      _placedRamp = copy;
      // Slots are matched by number: slot 2 gets NewCarUnlockHorizontal2. A slot whose marker is
      // absent or lacks the script becomes null.
      for (size_t k = 0; k < carUnlockObjects.size(); ++k) {
        engine::SceneObject* marker = copy->Find("NewCarUnlockHorizontal" + std::to_string(k));
        carUnlockObjects[k] = marker ? marker->GetComponent<NewCarUnlockScript>() : nullptr;
      }
      _ramp = copy->Find("RAMP");
    }
  }
  WireObstacles(*this, "VerticalObstacle");
}

void VerticalGameController::OnFirstFrame() {
  // Set ahead of the base call, so that the base class's first frame already finds the level type.
  _levelType = LevelType::Vertical;
  _launcher = engine().FindObjectOfType<RampLauncher>();
  GameControllerScript::OnFirstFrame();
}

void VerticalGameController::Init() {
  _levelTarget = Constants::GameValues::BaseObstacleCount[static_cast<size_t>(
      Constants::SceneIndex(_stageId))];
  CreateCar(Constants::StageInCycle(_stageId));
  _startPosition = 0.f;
}

void VerticalGameController::OnFrame() {
  if (_updateScore && _car) {
    const float y = _car->transform().position().y;
    // The best height counts, so falling back does not lower it: from a start of 0, heights 12, 20
    // and 15 give 12, 20 and 20. At or below the start height the score drops to 0.
    _score = y > _startPosition ? std::max(_score, std::fabs(y - _startPosition)) : 0.f;
  }
  GameControllerScript::OnFrame();
  CameraScript();
}

void VerticalGameController::CameraScript() {
  if (!_car || !camera) return;
  auto* orbit = camera->GetComponent<CameraSimpleOrbit>();
  if (!orbit) return;
  const engine::Vec3 p = _car->transform().position();
  if (_cameraPhase == 0) {
    if (p.z < -60.f) {
      orbit->SetTargetRotation(30.f, 130.f, 10.f);
      orbit->SetTargetTranslation(-15.f, 4.f);
      _cameraPhase = 1;
    }
  } else if (_cameraPhase == 1) {
    // A low climbing speed alone is not enough: the height test keeps a car that is slow near the
    // ground from turning the camera early.
    const bool topOfClimb = _boostCar && _boostCar->GetVY() < 5.f && p.y > 30.f;
    if (topOfClimb || (_boostCar && _boostCar->falling)) {
      orbit->SetTargetRotation(18.f, 180.f, 10.f);
      orbit->SetTargetTranslation(-11.f, 2.f);
      _cameraPhase = 2;
    }
  }
}

bool VerticalGameController::CheckGameEnd() {
  if (GameControllerScript::CheckGameEnd()) return true;
  // Until topY has passed kEndHeight, a slow or low car is simply one that has not climbed yet, so
  // neither test below may start the countdown.
  if (!_boostCar || !(_boostCar->topY > kEndHeight)) return false;
  if (NearlyStopped(_boostCar->rigid.get())) StartEndCountdown(*this);
  if (_car && _car->transform().position().y < kEndHeight) StartEndCountdown(*this);
  return false;
}

void VerticalGameController::StartLevel() {
  GameControllerScript::StartLevel();
  HandBoostCarToPlayer(*this, _boostCar.get(), false);
}

void VerticalGameController::CreateCar(int /*stageId*/) {
  const engine::Vec3 at = spawnPoint ? spawnPoint->transform().position() : engine::Vec3(0.f);
  _boostCar = CreateBoostCar(*this, at, _ramp.get());
}

void VerticalGameController::Launch() { ReleaseBoostCar(_boostCar.get()); }

}  // namespace rampline::game
