/*
 * Places the ramp piece of the current car variant, spawns a hover car behind it and scores the
 * car's travel along -z. OnCreate fills the ramp, last-car and unlock-marker handles that Init
 * turns into start and finish positions, so it has to run first. OnFrame updates the score ahead
 * of the base class's frame step, while CheckGameEnd looks for a stopped car or a passed barrier.
 * The weather is one saved number that RandomizeWeather writes and SetWeatherConditions reads.
 */
#include "game/level/variants/CyberpunkGameController.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/HoverCarControl.h"
#include "game/constants/Constants.h"
#include "game/constants/SavedProgress.h"
#include "game/course/NewCarUnlockScript.h"
#include "game/level/variants/BoostLevelSupport.h"
#include "game/level/variants/CourseWiring.h"

namespace rampline::game {

using Keys = Constants::SaveKeys;

void CyberpunkGameController::OnCreate() {
  GameControllerScript::OnCreate();
  if (engine::TemplateRef piece = PickForVariant(rampVariant, _carsVariant)) {
    engine::SceneObject* copy =
        engine().Instantiate(*piece, engine::Vec3(0.f, 0.f, -56.7f),
                             engine::QuatFromEulerDegrees(engine::Vec3(0.f, 180.f, 0.f)));
    if (copy) {
      _ramp = copy;
      for (size_t k = 0; k < carUnlockObjects.size(); ++k) {
        // Markers are matched by number, so a missing one leaves null in its own slot and the
        // others keep their index.
        engine::SceneObject* marker = copy->Find("NewCarUnlockHorizontal" + std::to_string(k));
        carUnlockObjects[k] = marker ? marker->GetComponent<NewCarUnlockScript>() : nullptr;
      }
      _lastCar = copy->Find("LastCar");
    }
  }
  WireObstacles(*this, "HorizontalObstacle");
}

void CyberpunkGameController::OnFirstFrame() {
  _levelType = LevelType::Cyberpunk;
  GameControllerScript::OnFirstFrame();
}

void CyberpunkGameController::Init() {
  _levelTarget = Constants::GameValues::BaseObstacleCount[static_cast<size_t>(
      Constants::SceneIndex(_stageId))];
  CreateCar(Constants::StageInCycle(_stageId));
  // The finish lies 5 units beyond the last car in the driving direction: a last car at z = -400
  // gives -405.
  if (_lastCar) _finishPosition = _lastCar->transform().position().z - 5.f;
  // A ramp still at its placed z of -56.7 gives a start of -58.2, so a car at z = -100 has covered
  // 41.8.
  if (_ramp) _startPosition = _ramp->transform().position().z - 1.5f;
}

void CyberpunkGameController::OnFrame() {
  if (_updateScore && _car) {
    _score = DistanceAlongMinusZ(_score, _car->transform().position().z, _startPosition);
  }
  GameControllerScript::OnFrame();
}

void CyberpunkGameController::ApplyUpgrades() {
  HoverCarControl* car = _car ? _car->GetComponent<HoverCarControl>() : nullptr;
  if (!car) {
    engine::EngineLog::Error("ApplyUpgrades - missing hoverCarControl");
    return;
  }
  car->ApplyUpgrades();
}

bool CyberpunkGameController::CheckGameEnd() {
  if (GameControllerScript::CheckGameEnd()) return true;
  if (!_car || !_ramp) return false;
  const float z = _car->transform().position().z;
  // Until the car is past the ramp neither test below runs, so a car standing at its spawn point,
  // z = 7.2, does not count as stopped.
  if (!(z < _ramp->transform().position().z)) return false;
  auto* body = _car->GetComponent<engine::physics::Rigidbody>();
  if (NearlyStopped(body)) StartEndCountdown(*this);
  if (barrier && z < barrier->transform().position().z) StartEndCountdown(*this);
  // Starting the countdown is not the end itself; only the base test above reports that.
  return false;
}

void CyberpunkGameController::CreateCar(int /*stageId*/) {
  engine::SceneObject* car = InstantiateCar(engine::Vec3(0.f, 0.f, 7.2f));
  if (!car) return;
  if (auto* hover = car->GetComponent<HoverCarControl>()) {
    hover->gameController = this;
    hover->inputType = InputType::Mobile;
  } else {
    engine::EngineLog::Error("CreateCar: '" + car->name() + "' has no HoverCarControl");
  }
  FollowCarWithCameraAndBlink(*car);
}

void CyberpunkGameController::SetWeatherConditions() {
  // A bonus level ignores the saved weather and changes at most the sky.
  if (_isBonusLevel) {
    if (!bonusLevelSkybox.empty()) _activeSkybox = bonusLevelSkybox;
    return;
  }
  const int preset = SavedProgress::ReadInt(engine().prefs(), Keys::WeatherConditions, 0);
  if (preset == 2) {
    if (fog) fog->SetActive(true);
  } else if (preset == 1 && rain) {
    rain->SetActive(true);
    // The rain hangs on the camera so that it travels with the view.
    if (camera) rain->SetParent(camera.get(), true);
  }
}

void CyberpunkGameController::RandomizeWeather() {
  engine().prefs().SetInt(
      Keys::WeatherConditions,
      engine().random().Range(0, Constants::GameValues::CyberpunkWeatherVariants));
}

}  // namespace rampline::game
