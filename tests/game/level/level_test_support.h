#pragma once
// Shared by the level tests: an engine on fake clocks over a scratch content folder
// holding the six course scenes (a base level controller, its UI, camera rig, sun,
// weather objects and coin trails), plus a recording SDK wrapper and event manager.
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "../game_test_globals.h"
#include "app/AppService.h"
#include "engine/Clocks.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "game/GameTypes.h"
#include "game/constants/Constants.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SceneOrderManager.h"
#include "game/course/CoinScript.h"
#include "game/level/GameControllerScript.h"
#include "platform/Haptics.h"

namespace rampline::game::testing {

using Json = nlohmann::json;

struct Recorder {
  int interstitials = 0;
  int banners = 0;
  bool rateUsDue = false;
  std::vector<int> sceneOrder;
  std::vector<std::string> events;
  int light = 0, rigid = 0;
};

class RecordingWrapper final : public app::ITovikWrapper {
 public:
  explicit RecordingWrapper(std::shared_ptr<Recorder> r) : rec(std::move(r)) {}
  // Waits one frame before finishing, so whoever awaits it has to be given frames to run;
  // UseRecordingService does that.
  engine::Routine Initialize() override { co_await engine::NextFrame{}; }
  void Deinitialize() override {}
  // Answers with the caller's own default, so tests run on the values built into the game unless
  // they replace the wrapper.
  std::string GetRemoteParameter(std::string_view, std::string_view def) override {
    return std::string(def);
  }
  bool VideoAdReady(app::AdVariant) override { return false; }
  bool IsReviewMode() const override { return false; }
  bool IsCrossPromoActive() override { return false; }
  // Drops the callback without calling it, so no video result ever arrives from this wrapper. That
  // fits VideoAdReady, which reports no video for any placement.
  void ShowVideoAd(const std::string&, std::function<void(app::VideoResult)>) override {}
  bool ShowInterstitial(const std::string&) override {
    // Reports each request as shown. ForceInterstitial leaves this count alone, so it covers only
    // the ordinary path.
    ++rec->interstitials;
    return true;
  }
  void ForceInterstitial(const std::string&) override {}
  bool ShowBanner() override {
    ++rec->banners;
    return true;
  }
  void HideBanner() override {}
  bool ShouldShowRateUs() override { return rec->rateUsDue; }
  bool IsSafeModeActive() override { return true; }
  bool ManualBoostEnabled() override { return true; }
  // Returns an empty list until a test fills sceneOrder, which has to happen before the game asks
  // for it.
  std::vector<int> GetSceneOrder() override { return rec->sceneOrder; }
  std::shared_ptr<Recorder> rec;
};

// Turns each event into one line of text, so a test can compare both the order and the arguments
// of a whole run in a single vector. Upgrade events are dropped and do not appear in it.
class RecordingEvents final : public app::ITovikEventManager {
 public:
  explicit RecordingEvents(std::shared_ptr<Recorder> r) : rec(std::move(r)) {}
  void LevelStart(int s, int l, int a) override {
    rec->events.push_back("level_start " + std::to_string(s) + " " + std::to_string(l) + " " +
                          std::to_string(a));
  }
  void LevelNStart(int s, int l) override {
    rec->events.push_back("levelN_start " + std::to_string(s) + " " + std::to_string(l));
  }
  // The flag becomes a word at the end: LevelEnd(0, 3, 1, 250, true) is stored as "level_end 0 3 1
  // 250 win".
  void LevelEnd(int s, int l, int a, int b, bool c) override {
    rec->events.push_back("level_end " + std::to_string(s) + " " + std::to_string(l) + " " +
                          std::to_string(a) + " " + std::to_string(b) + " " + (c ? "win" : "lost"));
  }
  void LevelNEnd(int s, int l) override {
    rec->events.push_back("levelN_end " + std::to_string(s) + " " + std::to_string(l));
  }
  void NextStage(int s) override { rec->events.push_back("next_stage " + std::to_string(s)); }
  void Upgrade(const std::string&, const std::string&, const std::string&, int) override {}
  std::shared_ptr<Recorder> rec;
};

class CountingHaptics final : public platform::IHaptics {
 public:
  explicit CountingHaptics(std::shared_ptr<Recorder> r) : rec(std::move(r)) {}
  void LightImpact() override { ++rec->light; }
  void RigidImpact() override { ++rec->rigid; }
  std::shared_ptr<Recorder> rec;
};

// The controller component of the course scenes, before per-test changes.
inline Json BaseController() {
  // Plain names such as "camera" and "sun" are the ids given to objects in WriteScenes, and the
  // templates/ entries match files from WriteTemplates without their extension. Renaming one side
  // without the other breaks the reference.
  return Json{{"type", "GameControllerScript"},
              {"camera", "camera"},
              {"uiController", "ui"},
              {"endTarget", "target"},
              {"directionalLight", "sun"},
              {"fog", "fog"},
              {"rain", "rain"},
              {"confetti", Json::array({"confetti"})},
              {"skyboxMaterials", Json::array({"sky/sunset", "sky/night", "sky/rain", "sky/fog"})},
              {"bonusLevelSkybox", "sky/bonus"},
              {"coinPaths", Json::array({"templates/coins_left", "templates/coins_straight"})},
              {"ShowOnBonusLevel", "bonusOnly"},
              {"HideOnBonusLevel", "normalOnly"}};
}

class LevelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameTypes();
    ResetGameGlobals();
    rec = std::make_shared<Recorder>();
    platform::SetHaptics(std::make_unique<CountingHaptics>(rec));
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rampline-level-XXXXXX").string();
    // mkdtemp replaces the six X characters inside the string itself, so the buffer must be
    // writable and root is copied from it only after the call succeeds.
    if (mkdtemp(pattern.data())) root = pattern;
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates");
    std::filesystem::create_directories(root / "ScriptableObjects");
    WriteTemplates();
    controller = BaseController();
    // Collects error-level messages only, so a test can assert that a level ran without any. The
    // callback holds the fixture's address and must be unsubscribed before the fixture goes away.
    logToken = engine::EngineLog::Subscribe([this](const engine::LogEntry& e) {
      if (e.level == engine::LogLevel::Error) errors.push_back(e.message);
    });
  }
  void TearDown() override {
    // The engine goes first, while the log subscription and the folder still exist, so errors
    // raised during its shutdown are still collected.
    engine.reset();
    engine::EngineLog::Unsubscribe(logToken);
    ResetGameGlobals();
    // With an error code, remove_all reports a failure through it instead of throwing out of the
    // teardown.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
  }

  // Replaces any earlier file of that name. The temporary stream closes at the end of the
  // statement, so the content is on disk before the next line runs. It creates no folders; SetUp
  // has to have made them.
  void Write(const std::string& relative, const Json& content) {
    std::ofstream(root / relative) << content.dump(2);
  }

  void WriteTemplates() {
    Json coin = {{"name", "Coin"}, {"components", Json::array({{{"type", "CoinScript"}}})}};
    // Two coins here and three in the straight path, so the number of coins in a level tells which
    // template was used.
    Write("templates/coins_left.json",
          {{"name", "CoinsLeft"}, {"children", Json::array({coin, coin})}});
    Write("templates/coins_straight.json",
          {{"name", "CoinsStraight"}, {"children", Json::array({coin, coin, coin})}});
    Write("ScriptableObjects/GameSettings.json", {{"audioVolume", 1.0}});
    Write("templates/car.json", {{"name", "Car"}, {"rotation", {0, 180, 0}}});
    Write("templates/blink.json",
          {{"name", "Blink"}, {"components", Json::array({{{"type", "BlinkScript"}}})}});
  }

  // Writes the six course scenes with the current `controller` component.
  void WriteScenes() {
    // `controller` is copied in here, so later changes to it have no effect until the scenes are
    // written again. Fog, rain, confetti and the bonus object start inactive and the normal object
    // active, which lets a test see the level controller switch them.
    Json objects = Json::array({
        {{"name", "GameController"}, {"id", "gc"}, {"components", Json::array({controller})}},
        {{"name", "CameraPivot"},
         {"children",
          Json::array({{{"name", "Main Camera"},
                        {"id", "camera"},
                        {"components", Json::array({{{"type", "CameraSimpleOrbit"}}})}}})}},
        {{"name", "Sun"},
         {"id", "sun"},
         {"components", Json::array({{{"type", "LightPresetSwapper"}}})}},
        {{"name", "Target"},
         {"id", "target"},
         {"components", Json::array({{{"type", "EndTarget"}}})}},
        {{"name", "Fog"}, {"id", "fog"}, {"active", false}},
        {{"name", "Rain"}, {"id", "rain"}, {"active", false}, {"position", {0, 10, 0}}},
        {{"name", "Confetti"}, {"id", "confetti"}, {"active", false}},
        {{"name", "BonusOnly"}, {"id", "bonusOnly"}, {"active", false}},
        {{"name", "NormalOnly"}, {"id", "normalOnly"}},
        {{"name", "Canvas"},
         {"id", "ui"},
         {"components", Json::array({{{"type", "UIController"},
                                      {"mainMenuScreen", "ui/MainMenu"},
                                      {"endScreen", "ui/EndScreen"},
                                      {"NewCarUnlockedScreen", "ui/NewCar"},
                                      {"offlineRewardScreen", "ui/Offline"},
                                      {"RateUsScreen", "ui/RateUs"},
                                      {"turboBar", "ui/TurboBar"},
                                      {"upgradeButtons",
                                       Json::array({"ui/Tires", "ui/Power", "ui/CashBonus"})}}})},
         {"children",
          Json::array({
              {{"name", "MainMenu"}},
              {{"name", "EndScreen"}, {"active", false}},
              {{"name", "NewCar"}, {"active", false}},
              {{"name", "Offline"}, {"active", false}},
              {{"name", "RateUs"}, {"active", false}},
              {{"name", "TurboBar"}, {"components", Json::array({{{"type", "TurboBar"}}})}},
              {{"name", "Tires"},
               {"components",
                Json::array({{{"type", "UpdateButtonScript"}, {"UpgradeKey", "TiresLevel"}}})}},
              {{"name", "Power"},
               {"components",
                Json::array({{{"type", "UpdateButtonScript"}, {"UpgradeKey", "PowerLevel"}}})}},
              {{"name", "CashBonus"},
               {"components",
                Json::array({{{"type", "UpdateButtonScript"}, {"UpgradeKey", "CashBonusLevel"}}})}},
          })}},
    });
    // Each scene name gets the same objects, so a difference between stages comes from the game's
    // logic and not from the content.
    for (const char* name : Constants::SceneNames) {
      Write(std::string("scenes/") + name + ".json", Json{{"objects", objects}});
    }
  }

  // A fresh engine on fake clocks; `prefs` are written before anything loads.
  void MakeEngine(const std::map<std::string, int>& ints = {},
                  const std::map<std::string, std::string>& strings = {}, uint64_t seed = 7) {
    // The previous run ends first: its quit notice must not reach the new one.
    engine.reset();
    // The service and the scene order live outside the engine, so a second MakeEngine in one test
    // would otherwise inherit them from the previous run.
    app::AppService::ResetForNewEngine();
    SceneOrderManager::Reset();
    WriteScenes();
    // The start time is fixed and the seed defaults to 7, so random choices repeat from run to
    // run.
    FakeClockConfig made = MakeFakeClockConfig(root, kNow, seed);
    // Plain pointers that own nothing, taken before the config is moved into the engine and
    // replaced on each call.
    utc = made.utc;
    mono = made.mono;
    engine = std::make_unique<engine::Engine>(std::move(made.config));
    for (const auto& [k, v] : ints) engine->prefs().SetInt(k, v);
    for (const auto& [k, v] : strings) engine->prefs().SetString(k, v);
  }

  // Installs the recording wrapper and event manager and initializes the service.
  void UseRecordingService() {
    // The lambdas copy the shared pointer rather than `this`, so they stay valid even if the
    // service keeps them longer than the fixture lives.
    app::AppService::SetFactories([r = rec] { return std::make_unique<RecordingWrapper>(r); },
                                  [r = rec] { return std::make_unique<RecordingEvents>(r); });
    app::AppService* service = app::AppService::Instance();
    engine->routines().Start(service->Initialize());
    // Stops as soon as the service is ready and gives up after three frames, so the fake clock has
    // moved by at most 3/60 = 0.05 s.
    for (int i = 0; i < 3 && !service->IsInitialized(); ++i) Frame();
  }

  // Loads the course scene of the stored stage and runs its first frame.
  GameControllerScript* LoadLevel() {
    const int stage = engine->prefs().GetInt("StageId", 0);
    // An EXPECT, because the ASSERT macros return without a value and cannot be used in a function
    // that returns one.
    EXPECT_TRUE(engine->LoadSceneNow(Constants::GetSceneName(stage)));
    Frame();
    return engine->FindObjectOfType<GameControllerScript>();
  }

  // Moves the clock by the same amount the frame is told, so code that reads the clock and code
  // that adds up frame times agree. The UTC clock is not advanced here; a test does that through
  // `utc`.
  void Frame(double seconds = 1.0 / 60.0) {
    mono->Advance(seconds);
    engine->RunFrame(seconds);
  }

  engine::SceneObject* Find(const std::string& path) { return engine->FindByPath(path); }

  static constexpr int64_t kNow = 1'800'000'000;
  std::filesystem::path root;
  Json controller;
  std::unique_ptr<engine::Engine> engine;
  engine::FakeUtcClock* utc = nullptr;
  engine::FakeMonotonicClock* mono = nullptr;
  std::shared_ptr<Recorder> rec;
  std::vector<std::string> errors;
  int logToken = 0;
};

}  // namespace rampline::game::testing
