/*
 * Carries one level through its phases, with the saved preferences as the link between scenes. The
 * creation step turns the stored stage into weather and a car variant, and the first frame
 * prepares the UI and coin trails, then stops time until StartLevel. After that OnFrame polls the
 * end countdown and opens the new-car screen or the end screen, where score and coins become
 * _totalReward. That sum is banked before EndLevel, which retries the stage or advances it.
 * Whatever the next scene must know is written to the preferences before LoadLevelScene is called.
 */
#include "game/level/GameControllerScript.h"

#include <algorithm>
#include <charconv>
#include <memory>

#include "app/AppService.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#ifdef RAMPLINE_GAME_HAS_RENDER
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#endif
#include "game/cameras/CameraSimpleOrbit.h"
#include "game/cars/BaseCarController.h"
#include "game/cars/SimpleCarController.h"
#include "game/constants/Constants.h"
#include "game/constants/GameAudioSource.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SavedProgress.h"
#include "game/course/CoinScript.h"
#include "game/course/EndTarget.h"
#include "game/course/LightPresetSwapper.h"
#include "game/course/NewCarUnlockScript.h"
#include "game/course/TemplatePlacement.h"
#include "game/ui/BlinkScript.h"
#include "game/ui/TurboBar.h"
#include "game/ui/UIController.h"
#include "game/ui/UpdateButtonScript.h"
#include "platform/Haptics.h"

namespace rampline::game {
namespace {

using Keys = Constants::SaveKeys;
using engine::Quat;
using engine::Vec3;

const Quat kNoRotation(1.f, 0.f, 0.f, 0.f);

// The shared haptic stopwatch lives with the engine of the run, so it always reads
// that run's monotonic clock.
class HapticThrottle final : public engine::EngineSystem {
 public:
  explicit HapticThrottle(const engine::MonotonicClock& clock) : stopwatch(clock) {}
  engine::Stopwatch stopwatch;
};

// Null is a normal answer: each caller in this file tests it and goes on without ads, events or
// the rate-us window.
app::AppService* Service() { return app::AppService::Instance(); }

app::ITovikEventManager* Events() {
  app::AppService* service = Service();
  return service ? service->TovikEventManager() : nullptr;
}

// Succeeds only when the whole text is one number in range: "600" passes, while "600s" stops
// before the end and fails, as do an empty text and a value too large for int64.
bool ParseInt64(const std::string& text, int64_t& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

}  // namespace

// ---------------------------------------------------------------------------
// Creation and first frame

void GameControllerScript::OnCreate() {
  auto& prefs = engine().prefs();
  _levelId = SavedProgress::ReadInt(prefs, Keys::Level, 0);
  _stageId = SavedProgress::ReadStageId(prefs);
  _carsVariant = Constants::CarVariant(_stageId, static_cast<int>(carPrefabs.size()));
  if (Constants::IsBonusLevel(_stageId)) {
    // Must be set before SetWeatherConditions below, which takes another path on a bonus level.
    _isBonusLevel = true;
    if (ShowOnBonusLevel) ShowOnBonusLevel->SetActive(true);
    if (HideOnBonusLevel) HideOnBonusLevel->SetActive(false);
  }
  SetWeatherConditions();
  GameAudioSource::ApplySoundSwitch();
}

void GameControllerScript::OnFirstFrame() {
  // The renderer takes the scene file's sky when the scene has loaded, after the
  // creation step chose the weather: the chosen sky goes on now.
  ApplySky();
  Init();
  if (uiController) {
    uiController->Init(this, Constants::StageInCycle(_stageId),
                       Constants::LevelNumberShown(_stageId), _carsVariant);
  }
  if (camera) {
    if (auto* orbit = camera->GetComponent<CameraSimpleOrbit>()) orbit->gameController = this;
  }
  // The number handed over is the list position plus one, so the first unlock object gets 1.
  // Number 0 is left to the car that ChooseCarIndex falls back to when nothing is stored.
  for (size_t k = 0; k < carUnlockObjects.size(); ++k) {
    if (carUnlockObjects[k]) carUnlockObjects[k]->Init(_stageId, this, static_cast<int>(k) + 1);
  }
  PlaceCoinTrails();
  // Holds the game still behind the menu; StartLevel sets the scale back to 1.
  engine().time().SetTimeScale(0.f);
  if (endTarget) endTarget->gcScript = this;
  if (app::AppService* service = Service()) service->ShowBanner();
  // Asks the UI for its upgrade buttons and their prices, so it comes after uiController->Init.
  CheckOfflineEarnings();
  // A missing sound setting counts as on. When it is off, no source is made here, and
  // KeepAmbientSound creates one once the player turns sound on.
  if (!ambientSoundsClip.empty() && SavedProgress::ReadInt(engine().prefs(), Keys::Sound, 1) == 1) {
    CreateAmbientSource();
  }
}

void GameControllerScript::Init() { engine::EngineLog::Info("GameController::Init"); }

void GameControllerScript::PlaceCoinTrails() {
  if (coinPaths.empty()) return;
  const float z = _levelType == LevelType::Vertical ? -15.f : 0.f;
  std::vector<engine::SceneObject*> copies;
  // Gathers the copies that were really made, so that the coins can be linked afterwards; an unset
  // trail or a failed copy is left out.
  auto place = [&](const engine::TemplateRef& path, const Vec3& at) {
    if (!path) return;
    if (engine::SceneObject* copy = engine().Instantiate(*path, at, kNoRotation)) {
      copies.push_back(copy);
    }
  };
  const int count = static_cast<int>(coinPaths.size());
  if (_isBonusLevel) {
    // A bonus level gets the straight trail twice, side by side and 1 unit apart.
    place(coinPaths.back(), Vec3(-0.5f, 0.f, z));
    place(coinPaths.back(), Vec3(0.5f, 0.f, z));
  } else {
    // The straight trail is the fallback: it stays chosen when there is no service or steering is
    // still locked, and a random draw replaces it otherwise.
    int k = count - 1;
    app::AppService* service = Service();
    if (service && service->SteeringUnlocked()) k = engine().random().Range(0, count - 1);
    const float y = _levelType == LevelType::Cyberpunk ? 1.5f : 0.f;
    place(coinPaths[static_cast<size_t>(k)], Vec3(0.f, y, z));
  }
  for (engine::SceneObject* copy : copies) {
    // Only direct children of the trail's root are searched, so a coin must sit right under the
    // root to be given this controller.
    for (const auto& child : copy->children()) {
      if (auto* coin = child->GetComponent<CoinScript>()) coin->gc = this;
    }
  }
}

// ---------------------------------------------------------------------------
// Run

void GameControllerScript::StartLevel() {
  engine().time().SetTimeScale(1.f);
  _started = true;
  ApplyUpgrades();
  if (uiController) uiController->StartLevel();
  auto& prefs = engine().prefs();
  // The attempt goes into the store because a retry reloads the scene and loses the members.
  // ShowEndScreen reads it back for its own event, and NextStage sets it to 0.
  const int attempt = SavedProgress::AddToStored(prefs, Keys::Attempt, 1);
  if (app::ITovikEventManager* events = Events()) {
    events->LevelStart(_stageId, _levelId, attempt);
    events->LevelNStart(_stageId, _levelId);
  }
  LightImpactPulse();
  // The car starts last, when time runs again and its upgrades are applied.
  if (_car) {
    if (auto* car = _car->GetComponent<BaseCarController>()) car->StartLevel();
  }
}

void GameControllerScript::ApplyUpgrades() {
  // A missing car and a car without this controller end alike: an error line, and the level starts
  // without upgrades.
  SimpleCarController* car = _car ? _car->GetComponent<SimpleCarController>() : nullptr;
  if (!car) {
    engine::EngineLog::Error("ApplyUpgrades - missing SimpleCarController");
    return;
  }
  car->ApplyUpgrades();
}

void GameControllerScript::OnFrame() {
  if (uiController) uiController->UpdateDist(_score);
  // CheckGameEnd comes first in the condition because it also advances the countdown. While the
  // new-car screen is up _endScreen is still false, so this branch repeats every frame until
  // GiveNewCar leads to ShowEndScreen.
  if (CheckGameEnd() && !_endScreen) {
    if (_newCarUnlocked) {
      if (uiController) uiController->ShowNewCarScreen(_newCarID);
      engine().time().SetTimeScale(0.f);
    } else {
      ShowEndScreen();
    }
  }
  GameAudioSource::ApplySoundSwitch();
  KeepAmbientSound();
}

bool GameControllerScript::CheckGameEnd() {
  // Before the countdown is switched on, _endTime is left untouched. Afterwards each call takes
  // off one frame's time, so call this once per frame.
  if (!_endCountdown) return false;
  _endTime -= engine().time().deltaTime();
  return _endTime <= 0.f;
}

// ---------------------------------------------------------------------------
// End of a level

void GameControllerScript::ShowEndScreen() {
  if (uiController) {
    if (uiController->turboBar) uiController->turboBar->Hide();
    uiController->HideNewCarScreen();
  }
  // Stops OnFrame from opening the end screen again, since the finished countdown keeps answering
  // true.
  _endScreen = true;
  auto& prefs = engine().prefs();
  // Computed afresh from score and coins, replacing the score-only value left by CarTouchedDown.
  // The clamped helpers keep a huge run from wrapping around.
  _reward = SavedProgress::AddClamped(
      SavedProgress::ClampedFromFloat(_score * 10.f),
      SavedProgress::MultiplyClamped(_coinsCollected, Constants::GameValues::CoinValue));
  // Each cash bonus level adds a fifth of the reward: level 2 with a reward of 500 gives 500 * 0.4
  // = 200, so _totalReward becomes 700.
  const int bonus = SavedProgress::ClampedFromFloat(
      static_cast<float>(SavedProgress::ReadInt(prefs, Keys::CashBonusLevel, 0)) * 0.2f *
      static_cast<float>(_reward));
  _totalReward = SavedProgress::AddClamped(_reward, bonus);
  const std::string bestKey = Keys::GetObstaclesOnLevelKey(_stageId);
  int topScore = SavedProgress::ReadInt(prefs, bestKey, 0);
  // The record is compared before the count is raised below, so it keeps the obstacles really
  // passed.
  if (_obstaclesPassed > topScore) {
    prefs.SetInt(bestKey, _obstaclesPassed);
    topScore = _obstaclesPassed;
  }
  // A won level shows and reports its full target: with 8 passed of 10, the record is compared
  // with 8, but the screen and the event get 10.
  if (_levelUp && !_isBonusLevel) _obstaclesPassed = _levelTarget;
  if (uiController) {
    uiController->ShowEndScreen(Constants::StageInCycle(_stageId), _levelUp, _reward, bonus,
                                topScore, _obstaclesPassed, _levelTarget);
  }
  engine().time().SetTimeScale(0.f);
  if (app::ITovikEventManager* events = Events()) {
    events->LevelEnd(_stageId, _levelId, SavedProgress::ReadInt(prefs, Keys::Attempt, 0),
                     _obstaclesPassed, _levelUp);
    events->LevelNEnd(_stageId, _levelId);
  }
}

void GameControllerScript::GiveBonusCoins(app::VideoResult result) {
  // A video that was not finished leaves the total as it was, still there to collect.
  if (result != app::VideoResult::Finished) return;
  // Changes the total in place, so it must come before CollectCash reads it. With a multiplier of
  // 3, 700 becomes 2100; without SetBonusCoinsForAd the factor is 1.
  _totalReward = SavedProgress::MultiplyClamped(_totalReward, _bonusMultiplier);
  if (uiController) uiController->ShowGreenCollectButton(_totalReward);
}

void GameControllerScript::CollectCash() {
  auto& prefs = engine().prefs();
  const int cash =
      SavedProgress::AddClamped(SavedProgress::ReadInt(prefs, Keys::Cash, 0), _totalReward);
  prefs.SetInt(Keys::Cash, cash);
  // Saved at once, so the payment is kept even if the game closes on the rate-us window.
  prefs.Save();
  if (uiController) uiController->OnLevelEnd(cash);
}

void GameControllerScript::CheckForWindowsBeforeEnd() {
  CollectCash();
  app::AppService* service = Service();
  // The cash is already paid here. With the rate-us window open the level is not ended, and the
  // window's buttons have to call EndLevel.
  if (service && service->ShouldShowRateUs()) {
    if (uiController) uiController->ShowRateUs(service->IsSafeModeActive());
    return;
  }
  EndLevel();
}

void GameControllerScript::EndLevel() {
  // Both rate-us buttons, or a button pressed twice, can end the level again while the
  // next scene loads; a second end would redraw the weather of a stage already left
  // and ask for a second interstitial.
  if (nextSceneRequested()) {
    engine::EngineLog::Warning("EndLevel: the next scene is already loading");
    return;
  }
  // A win goes to the next stage and shows no interstitial. It clears the cash after an ordinary
  // level and keeps it after a bonus level.
  if (_levelUp) {
    NextStage(!_isBonusLevel);
    return;
  }
  // A bonus level is played once: even without a win the stage advances, with the cash kept.
  if (_isBonusLevel) {
    NextStage(false);
  } else {
    // A retry keeps stage, cash and upgrades and changes only the weather, which must be stored
    // before the load because the new scene reads it on creation.
    RandomizeWeather();
    LoadLevelScene(Constants::GetSceneName(_stageId));
  }
  if (app::AppService* service = Service()) {
    service->ShowInterstitial(app::InterstitialPlacement::DefaultInterstitial);
  }
}

void GameControllerScript::NextStage(bool resetCash) {
  // The stage is read from the store; a second request while the next scene loads
  // (two buttons, or a button and EndLevel) must not count the stage twice.
  if (nextSceneRequested()) {
    engine::EngineLog::Warning("NextStage: the next scene is already loading");
    return;
  }
  auto& prefs = engine().prefs();
  const int stage = SavedProgress::AddClamped(SavedProgress::ReadStageId(prefs), 1);
  prefs.SetInt(Keys::StageId, stage);
  if (resetCash) prefs.SetInt(Keys::Cash, 0);
  // Bought, secret and fake upgrade levels and the attempt count belong to one stage and start
  // again at 0.
  for (const char* key : {Keys::CashBonusLevel, Keys::TiresLevel, Keys::PowerLevel, Keys::Level,
                          Keys::Attempt, Keys::SecretPowerLevel, Keys::SecretTiresLevel,
                          Keys::FakePowerLevel, Keys::FakeTiresLevel}) {
    prefs.SetInt(key, 0);
  }
  // With the key gone the next stage reads preset 0, which leaves the scene's own sky in place.
  prefs.DeleteKey(Keys::WeatherConditions);
  prefs.Save();
  if (app::ITovikEventManager* events = Events()) events->NextStage(stage);
  // Uses the new stage number; _stageId still holds the stage being left.
  LoadLevelScene(Constants::GetSceneName(stage));
}

// The operation is kept so that nextSceneRequested can notice a failed load and let the player ask
// again.
void GameControllerScript::LoadLevelScene(const std::string& scene) {
  _nextSceneRequested = true;
  _sceneLoad = engine().LoadScene(scene);
}

// A request without an operation object still counts as on its way; only an operation marked
// failed reopens the level.
bool GameControllerScript::nextSceneRequested() const {
  // The engine has logged why the load failed.
  return _nextSceneRequested && !(_sceneLoad && _sceneLoad->failed);
}

void GameControllerScript::SkipLevel() {
  // Without a win EndLevel reloads an ordinary stage, or moves on from a bonus level. CollectCash
  // is not called on this path, so a skipped run pays nothing.
  _levelUp = false;
  _updateScore = false;
  _totalReward = 0;
  _score = 0.f;
  EndLevel();
}

// ---------------------------------------------------------------------------
// Car unlocks

bool GameControllerScript::CarUnlockHit(int carID, bool /*force*/, bool isLastUnlock) {
  // Only remembers the hit; nothing is stored until GiveNewCar. A later hit replaces an earlier
  // one, so the last car reached is the one offered.
  _addSecretUpgrades = isLastUnlock;
  _newCarUnlocked = true;
  _newCarID = carID;
  return true;
}

void GameControllerScript::GiveNewCar(app::VideoResult result) {
  auto& prefs = engine().prefs();
  const int upgradesToWin = Constants::GameValues::UpgradesToWin[Constants::SceneIndex(_stageId)];
  auto setSecret = [&](int offset) { SetSecretUpgrades(upgradesToWin, offset); };
  // A finished video both unlocks the car and makes it the current choice, which ChooseCarIndex
  // reads in the next scene.
  if (result == app::VideoResult::Finished) {
    const std::string scene = Constants::GetSceneName(_stageId);
    prefs.SetInt(Keys::GetCarUnlockedSaveKey(scene, _carsVariant, _newCarID), 1);
    prefs.SetInt(Keys::GetCurrentCarSaveKey(scene, _carsVariant), _newCarID);
    SavedProgress::AddToStored(prefs, Keys::ShownPowerLevel, 1);
    SavedProgress::AddToStored(prefs, Keys::ShownTiresLevel, 1);
    if (_addSecretUpgrades) setSecret(-1);
  } else if (_addSecretUpgrades) {
    // After the last unlock the secret levels are set the same way whether or not the video was
    // finished.
    setSecret(-1);
  } else {
    // Without the car, the player gets hidden upgrades that grow with the car's number: declining
    // car 2 adds 2 to power and 2 to tires.
    SavedProgress::AddToStored(prefs, Keys::SecretPowerLevel, _newCarID);
    SavedProgress::AddToStored(prefs, Keys::SecretTiresLevel, _newCarID);
  }
  ShowEndScreen();
}

void GameControllerScript::AddFreeUpgrades() {
  auto& prefs = engine().prefs();
  if (_addSecretUpgrades) {
    // Offset 1 lifts the total one level above the winning level, where GiveNewCar's -1 stops one
    // below it.
    SetSecretUpgrades(Constants::GameValues::UpgradesToWin[Constants::SceneIndex(_stageId)], 1);
  } else {
    SavedProgress::AddToStored(prefs, Keys::SecretPowerLevel, _newCarID);
    SavedProgress::AddToStored(prefs, Keys::SecretTiresLevel, _newCarID);
  }
}

void GameControllerScript::SetSecretUpgrades(int upgradesToWin, int offset) {
  auto& prefs = engine().prefs();
  // The free levels lift the bought ones to the winning level (plus `offset`), never below 0.
  auto lift = [&](const char* secret, const char* bought) {
    // Widened to 64 bits before subtracting, so extreme stored values cannot overflow. With 10 to
    // win and 4 bought, offset -1 gives 5 (9 in total) and offset 1 gives 7 (11 in total); with 12
    // bought the negative result is held at 0.
    const int64_t missing =
        static_cast<int64_t>(upgradesToWin) - SavedProgress::ReadInt(prefs, bought) + offset;
    // Sets the level instead of adding to it, so a repeated call with the same bought levels
    // changes nothing.
    prefs.SetInt(secret, SavedProgress::HeldInRange(secret, missing));
  };
  lift(Keys::SecretPowerLevel, Keys::PowerLevel);
  lift(Keys::SecretTiresLevel, Keys::TiresLevel);
}

// ---------------------------------------------------------------------------
// Offline earnings

void GameControllerScript::CheckOfflineEarnings() {
  auto& prefs = engine().prefs();
  const std::string exitTime = prefs.GetString(Keys::ExitTime, "0");
  // "0" stands for no recorded exit, whether the key is absent or holds that text.
  if (exitTime == "0") return;
  // The key is consumed whatever it holds: a malformed value must not fail again at
  // every start, and pays nothing.
  prefs.DeleteKey(Keys::ExitTime);
  int64_t leftAt = 0;
  // A time before 1970 is no time the game wrote; near the bottom of int64 it would also
  // overflow the elapsed time.
  if (!ParseInt64(exitTime, leftAt) || leftAt < 0) {
    engine::EngineLog::Warning("Offline earnings: malformed ExitTime '" + exitTime + "' removed");
    return;
  }
  const int64_t elapsed = engine().utc().NowSeconds() - leftAt;
  // Ten minutes or less earn nothing, and neither does a clock set back, which makes the elapsed
  // time negative.
  if (elapsed <= 600) return;
  int maxPrice = 0;
  if (uiController) {
    for (UpdateButtonScript* button : uiController->UpgradeButtonScripts()) {
      // The dearest upgrade sets the size of the reward; without a UI it stays 0.
      maxPrice = std::max(maxPrice, button->CalculatePrice());
    }
  }
  int cash = maxPrice;
  // The reward grows evenly up to four hours and is full from then on: 7200 seconds away with a
  // top price of 1000 gives 0.5 * 1000 = 500.
  if (elapsed < 14400) {
    cash = static_cast<int>(static_cast<float>(elapsed) / 14400.f * static_cast<float>(maxPrice));
  }
  // Only offered here; the cash is paid when GiveOfflineEarnings is called.
  _offlineBonus = cash;
  if (uiController) uiController->ShowOfflineRewardScreen(cash);
}

void GameControllerScript::GiveOfflineEarnings(bool videoWatched) {
  auto& prefs = engine().prefs();
  const int paid = videoWatched ? SavedProgress::MultiplyClamped(_offlineBonus, 2) : _offlineBonus;
  // Paid once: a plain collect and then a finished video must not pay again.
  _offlineBonus = 0;
  prefs.SetInt(Keys::Cash,
               SavedProgress::AddClamped(SavedProgress::ReadInt(prefs, Keys::Cash, 0), paid));
  if (uiController) {
    // Comes after the new cash is stored, so the buttons can be refreshed against the new sum.
    uiController->UpdateButtons();
    uiController->HideOfflineRewardScreen();
  }
}

void GameControllerScript::GiveOfflineEarningsVideoReward(app::VideoResult result) {
  // An unfinished video pays nothing and keeps _offlineBonus, so the plain collect still works.
  if (result == app::VideoResult::Finished) GiveOfflineEarnings(true);
}

// ---------------------------------------------------------------------------
// Weather

void GameControllerScript::SetWeatherConditions() {
  // Bonus levels ignore the stored weather; an empty path keeps the scene's own sky.
  if (_isBonusLevel) {
    if (!bonusLevelSkybox.empty()) _activeSkybox = bonusLevelSkybox;
    return;
  }
  const int preset = SavedProgress::ReadInt(engine().prefs(), Keys::WeatherConditions, 0);
  // Done before the early return, so that preset 0 reaches the light as well.
  if (directionalLight) directionalLight->SwapLightPreset(preset);
  if (preset == 0) return;
  // Presets count from 1 and the list from 0, so preset 3 takes entry 2. A number beyond the list
  // leaves the sky unchanged.
  if (preset >= 1 && preset - 1 < static_cast<int>(skyboxMaterials.size())) {
    _activeSkybox = skyboxMaterials[static_cast<size_t>(preset - 1)];
  }
  if (preset == 4) {
    if (fog) fog->SetActive(true);
  } else if (preset == 3) {
    if (rain) {
      rain->SetActive(true);
      // Attached to the camera so that the rain travels with the view along the course.
      if (camera) rain->SetParent(camera.get(), true);
    }
  }
}

void GameControllerScript::ApplySky() {
#ifdef RAMPLINE_GAME_HAS_RENDER
  auto* renderer = engine::render::Renderer::Of(engine());
  if (!renderer) return;
  engine::render::RenderSettings& settings = renderer->settings();
  if (!_activeSkybox.empty()) {
    // If the material cannot be loaded, the sky already on the renderer stays.
    if (auto sky = engine().assets().TryLoad<engine::render::Material>(_activeSkybox)) {
      settings.SetSkybox(std::move(sky));
    }
  }
  // The haze is the sky's own colour where it meets the ground, so that the distance
  // fades into the sky of the weather drawn (a night haze, a sunset's), not a glow of
  // another colour.
  const engine::render::Material* sky = settings.skybox.get();
  // Only an untextured sky is drawn from its horizon colour; with any other sky the scene's fog
  // colour is kept.
  if (sky && sky->shader == engine::render::ShaderKind::Sky && !sky->mainTexture) {
    settings.fogColor = sky->horizonColor;
  }
#endif
}

void GameControllerScript::RandomizeWeather() {
  auto& prefs = engine().prefs();
  const int current = SavedProgress::ReadInt(prefs, Keys::WeatherConditions, 0);
  const int n = static_cast<int>(skyboxMaterials.size());
  int preset = engine().random().Range(0, n + 1);
  // A retry should look different, so a draw equal to the current preset moves to the next and
  // wraps after the last: with 4 skies, 2 becomes 3 and 4 becomes 0. With no skies it stays 0.
  if (preset == current) preset = current + 1 <= n ? current + 1 : 0;
  prefs.SetInt(Keys::WeatherConditions, preset);
}

// ---------------------------------------------------------------------------
// Cars

const std::vector<engine::TemplateRef>& GameControllerScript::CurrentCarTemplates() const {
  // Static, so the returned reference stays valid when the variant is out of range.
  static const std::vector<engine::TemplateRef> kNone;
  if (_carsVariant < 0 || _carsVariant >= static_cast<int>(carPrefabs.size())) return kNone;
  return carPrefabs[static_cast<size_t>(_carsVariant)].gameObjects;
}

int GameControllerScript::ChooseCarIndex() const {
  const int n = static_cast<int>(CurrentCarTemplates().size());
  if (n == 0) return -1;
  if (_isBonusLevel) return n - 1;
  const int stored = SavedProgress::ReadInt(
      engine().prefs(), Keys::GetCurrentCarSaveKey(Constants::GetSceneName(_stageId), _carsVariant),
      0);
  // The last template is the bonus car; with one template it is the only car.
  const int lastPlayerCar = std::max(0, n - 2);
  // With 5 templates the player's cars are 0 to 3, so a stored 7 gives 3 and a stored -1 gives 0.
  return std::clamp(stored, 0, lastPlayerCar);
}

engine::SceneObject* GameControllerScript::InstantiateCar(const Vec3& at) {
  const int index = ChooseCarIndex();
  if (index < 0) {
    engine::EngineLog::Error("CreateCar: no car templates for car variant " +
                             std::to_string(_carsVariant));
    return nullptr;
  }
  const std::vector<engine::TemplateRef>& templates = CurrentCarTemplates();
  int chosen = index;
  if (!templates[static_cast<size_t>(index)]) {
    // A hole in the scene's car list: the first car that is there drives instead.
    chosen = -1;
    // Stops at the first template that is set; chosen stays -1 when the whole list is empty of
    // cars.
    for (size_t k = 0; k < templates.size() && chosen < 0; ++k) {
      if (templates[k]) chosen = static_cast<int>(k);
    }
    engine::EngineLog::Error(
        "content error: " + sceneObject().Path() + ": car template " + std::to_string(index) +
        " of car variant " + std::to_string(_carsVariant) + " is not set; " +
        (chosen < 0 ? std::string("no car") : "car " + std::to_string(chosen) + " instead"));
    if (chosen < 0) return nullptr;
  }
  // Records the car really built, which can differ from the stored choice; the store itself is not
  // changed.
  currentCarId = chosen;
  const engine::TemplateRef& carTemplate = templates[static_cast<size_t>(chosen)];
  engine::SceneObject* car = engine().Instantiate(*carTemplate, at, TemplateRotation(*carTemplate));
  // A failed copy leaves _car as it was.
  if (car) _car = car;
  return car;
}

void GameControllerScript::FollowCarWithCameraAndBlink(engine::SceneObject& car) {
  if (camera) {
    if (auto* orbit = camera->GetComponent<CameraSimpleOrbit>()) orbit->FollowedObject = &car;
  }
  if (!BlinkPrefab) return;
  // Placed in world space first and attached to the car afterwards, so that it then moves with the
  // car.
  engine::SceneObject* effect = engine().Instantiate(
      *BlinkPrefab, car.transform().position() + Vec3(0.f, 1.f, 0.f), kNoRotation);
  if (!effect) return;
  blink = effect->GetComponent<BlinkScript>();
  effect->SetParent(&car, true);
}

void GameControllerScript::CreateCar(int /*stageId*/) {
  // Must run before StartLevel, which upgrades and starts whatever _car holds. The stage argument
  // is ignored, as the choice rests on _stageId.
  engine::SceneObject* car = InstantiateCar(Vec3(0.f, 0.1f, 8.5f));
  if (!car) return;
  if (auto* steered = car->GetComponent<SimpleCarController>()) {
    steered->gameController = this;
    steered->inputType = InputType::Mobile;
  }
  FollowCarWithCameraAndBlink(*car);
}

// ---------------------------------------------------------------------------
// Course events

void GameControllerScript::TargetHit() {
  // Read later by ShowEndScreen and EndLevel; the end countdown is not started here.
  _levelUp = true;
  for (const auto& effect : confetti) {
    if (effect) effect->SetActive(true);
  }
  const GameSettings& settings = GameSettings::Instance();
  GameAudioSource::PlayOneShot2D(settings.levelCompletedClip, settings.audioVolume);
}

void GameControllerScript::CoinCollected() {
  ++_coinsCollected;
  // The pulse is throttled, so coins picked up in quick succession are all counted but may not all
  // be felt.
  LightImpactPulse();
  const GameSettings& settings = GameSettings::Instance();
  GameAudioSource::PlayOneShot2D(settings.pickupCoinClip, settings.audioVolume);
}

void GameControllerScript::ObstaclePassed() { ++_obstaclesPassed; }

void GameControllerScript::CarTookOff() {
  if (uiController) uiController->CarTookOff();
}

void GameControllerScript::CarTouchedDown() {
  _updateScore = false;
  // A provisional figure from the distance alone: a score of 42.5 gives 425. ShowEndScreen works
  // it out again with the coins.
  _reward = SavedProgress::ClampedFromFloat(_score * 10.f);
}

// ---------------------------------------------------------------------------
// Ambient sound

void GameControllerScript::CreateAmbientSource() {
  const GameSettings& settings = GameSettings::Instance();
  // The source is named after the last part of the path: "audio/wind" gives "wind", and a path
  // without a slash is used whole.
  const size_t slash = ambientSoundsClip.find_last_of('/');
  const std::string name =
      slash == std::string::npos ? ambientSoundsClip : ambientSoundsClip.substr(slash + 1);
  ambientSoundsSource = GameAudioSource::NewAudioSource(
      nullptr, name, 0.f, 0.f, settings.audioVolume * 0.5f, ambientSoundsClip, true, true, false);
}

void GameControllerScript::KeepAmbientSound() {
  // Read every frame, so a change of the sound setting takes effect without any notice from the
  // UI.
  const bool soundOn = SavedProgress::ReadInt(engine().prefs(), Keys::Sound, 1) == 1;
  if (SoundSource* source = ambientSoundsSource.get()) {
    if (source->isPlaying() && !soundOn) {
      source->Stop();
    } else if (!source->isPlaying() && soundOn) {
      source->Play();
    }
  } else if (!ambientSoundsClip.empty() && soundOn) {
    CreateAmbientSource();
  }
}

// ---------------------------------------------------------------------------
// Haptics

bool GameControllerScript::CheckAndroidVibrationTimeout() {
  // The function is static, so it finds the throttle through the running engine. The first call
  // adds it, and later calls share it.
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return false;
  auto* throttle = engine->GetSystem<HapticThrottle>();
  if (!throttle)
    throttle = engine->AddSystem(std::make_unique<HapticThrottle>(engine->monotonic()));
  engine::Stopwatch& stopwatch = throttle->stopwatch;
  // The first pulse passes at once and starts the clock.
  if (!stopwatch.IsRunning()) {
    stopwatch.Start();
    return true;
  }
  // A refused pulse does not restart the clock: with pulses at 0, 50 and 80 ms, the one at 50 is
  // dropped and the one at 80 passes.
  if (stopwatch.ElapsedMilliseconds() <= Constants::GameValues::AndroidVibrationTimeoutMs) {
    return false;
  }
  stopwatch.Restart();
  return true;
}

void GameControllerScript::LightImpactPulse() {
  engine::Engine* engine = engine::Engine::Current();
  // The setting is tested before the throttle, so a switched-off pulse does not use up the
  // interval. A missing setting counts as on.
  if (!engine || SavedProgress::ReadInt(engine->prefs(), Keys::Haptics, 1) != 1) return;
  if (CheckAndroidVibrationTimeout()) platform::Haptics().LightImpact();
}

void GameControllerScript::RigidImpactPulse() {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine || SavedProgress::ReadInt(engine->prefs(), Keys::Haptics, 1) != 1) return;
  // Shares its stopwatch with the light pulse, so a rigid pulse right after a light one is
  // dropped.
  if (CheckAndroidVibrationTimeout()) platform::Haptics().RigidImpact();
}

// ---------------------------------------------------------------------------

std::string GameControllerScript::Phase() const {
  // Tested from the latest phase back to the earliest, because flags such as _started stay set
  // once later phases begin.
  if (nextSceneRequested()) return "leaving";
  if (_endScreen) return "endScreen";
  if (_endCountdown) return _endTime <= 0.f && _newCarUnlocked ? "newCarScreen" : "countdown";
  return _started ? "run" : "menu";
}

}  // namespace rampline::game
