/*
 * Runs the real level UI inside a test process and replaces everything outside it with fakes.
 * SetUp creates one Script, which the fake wrapper, event manager, haptics and URL opener all
 * share: tests write answers into it, and the fakes read those and append what the game asked for.
 * A test calls MakeEngine, then LoadUi, and after that drives the game with Frame and Press and
 * reads results through TextOf, Active, Int and the Script. MakeEngine may be called again within
 * a test, but LoadUi must then follow before gc or ui is used.
 */
#pragma once
// Shared by the game UI tests: an engine on fake clocks over a scratch content
// folder that links the shipped templates, sprites, fonts and configuration and
// adds its own scene (the level UI template beside a base level controller) and
// game settings; plus a scripted SDK wrapper that records video requests and lets
// the test finish them, and a recording URL opener.
#include <gtest/gtest.h>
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
#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "framework/localization/LocalizationTypes.h"
#include "framework/localization/LocalizedTextComponent.h"
#include "game/GameTypes.h"
#include "game/constants/Constants.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SceneOrderManager.h"
#include "game/level/GameControllerScript.h"
#include "game/ui/EndScreenAdBonusScript.h"
#include "game/ui/UIController.h"
#include "platform/Haptics.h"
#include "platform/UrlOpener.h"

namespace rampline::game::uitest {

using Json = nlohmann::json;

// The fakes read this live through a shared pointer, so a test can change an answer between two
// presses without building a new engine.
struct Script {
  std::map<app::AdVariant, bool> ready;       // VideoAdReady answers (default false)
  std::map<std::string, std::string> remote;  // remote parameters
  // A full history that Finish does not shorten, so back() is the latest request even after
  // earlier videos have ended.
  std::vector<std::string> videoRequests;     // placements asked for
  std::vector<std::function<void(app::VideoResult)>> pending;  // their callbacks
  // One line per event, its parts joined by spaces: stage "4", level "2", name "TiresLevel" and
  // cost 525 give "4 2 TiresLevel 525".
  std::vector<std::string> upgrades;                           // "stage level name cost"
  std::vector<std::string> urls;
  bool refuseUrls = false;  // the opener refuses every link
  int rigid = 0, light = 0;
  bool rateUsDue = false;

  // Ends the oldest pending video with `result`.
  void Finish(app::VideoResult result) {
    // A fatal assertion returns from Finish only; the calling test records the failure and carries
    // on.
    ASSERT_FALSE(pending.empty());
    // Copied out and erased before the call, because erasing destroys the stored function and the
    // callback may itself request another video, which appends to this vector.
    auto callback = pending.front();
    pending.erase(pending.begin());
    callback(result);
  }
};

class ScriptedWrapper final : public app::ITovikWrapper {
 public:
  explicit ScriptedWrapper(std::shared_ptr<Script> s) : s_(std::move(s)) {}
  // Suspends once, so the service cannot finish initializing inside Start; a later frame has to
  // resume it, which is why MakeEngine runs frames.
  engine::Routine Initialize() override { co_await engine::NextFrame{}; }
  void Deinitialize() override {}
  std::string GetRemoteParameter(std::string_view key, std::string_view def) override {
    // The map is keyed by std::string, so the view is converted for the lookup. A key the test did
    // not set falls back to the caller's own default.
    auto it = s_->remote.find(std::string(key));
    return it == s_->remote.end() ? std::string(def) : it->second;
  }
  // operator[] adds a missing variant as false, so a video counts as unavailable until the test
  // says otherwise.
  bool VideoAdReady(app::AdVariant v) override { return s_->ready[v]; }
  bool IsReviewMode() const override { return false; }
  bool IsCrossPromoActive() override { return false; }
  void ShowVideoAd(const std::string& placement,
                   std::function<void(app::VideoResult)> callback) override {
    // Nothing is answered here: the callback waits in pending until the test calls Finish, so the
    // state between request and result can be checked.
    s_->videoRequests.push_back(placement);
    s_->pending.push_back(std::move(callback));
  }
  bool ShowInterstitial(const std::string&) override { return true; }
  void ForceInterstitial(const std::string&) override {}
  bool ShowBanner() override { return true; }
  void HideBanner() override {}
  bool ShouldShowRateUs() override { return s_->rateUsDue; }
  bool IsSafeModeActive() override { return true; }
  bool ManualBoostEnabled() override { return true; }
  std::vector<int> GetSceneOrder() override { return {}; }

 private:
  std::shared_ptr<Script> s_;
};

class ScriptedEvents final : public app::ITovikEventManager {
 public:
  explicit ScriptedEvents(std::shared_ptr<Script> s) : s_(std::move(s)) {}
  void LevelStart(int, int, int) override {}
  void LevelNStart(int, int) override {}
  void LevelEnd(int, int, int, int, bool) override {}
  void LevelNEnd(int, int) override {}
  void NextStage(int) override {}
  void Upgrade(const std::string& stage, const std::string& level, const std::string& name,
               int cost) override {
    s_->upgrades.push_back(stage + " " + level + " " + name + " " + std::to_string(cost));
  }

 private:
  std::shared_ptr<Script> s_;
};

class CountingHaptics final : public platform::IHaptics {
 public:
  explicit CountingHaptics(std::shared_ptr<Script> s) : s_(std::move(s)) {}
  void LightImpact() override { ++s_->light; }
  void RigidImpact() override { ++s_->rigid; }

 private:
  std::shared_ptr<Script> s_;
};

class RecordingOpener final : public platform::IUrlOpener {
 public:
  explicit RecordingOpener(std::shared_ptr<Script> s) : s_(std::move(s)) {}
  bool OpenUrl(const std::string& url) override {
    // Recorded before the answer is chosen, so a refused link still shows up in urls.
    s_->urls.push_back(url);
    return !s_->refuseUrls;
  }

 private:
  std::shared_ptr<Script> s_;
};

// Owns the scratch folder, the Script and the engine for one test. A derived fixture must call
// this SetUp first, since the Script does not exist before it.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGameTypes();
    engine::ui::RegisterUiTypes();
    Talvane::Localization::RegisterLocalizationTypes();
    ResetGameGlobals();
    script = std::make_shared<Script>();
    platform::SetHaptics(std::make_unique<CountingHaptics>(script));
    platform::SetUrlOpener(std::make_unique<RecordingOpener>(script));
    // mkdtemp rewrites the trailing X characters in place to make a unique folder, so parallel
    // test runs do not share files.
    std::string pattern = (std::filesystem::temp_directory_path() / "rampline-ui-XXXXXX").string();
    if (mkdtemp(pattern.data())) root = pattern;
    const std::filesystem::path content = RAMPLINE_CONTENT_DIR;
    // These are links into the real content folder, so a Write below one of them would change
    // shipped files. Scenes and ScriptableObjects are real folders, which keeps the files tests
    // write there inside the scratch folder.
    for (const char* shared : {"templates", "sprites", "fonts", "config", "sounds"}) {
      std::filesystem::create_directory_symlink(content / shared, root / shared);
    }
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "ScriptableObjects");
    Write("ScriptableObjects/GameSettings.json", {{"audioVolume", 0.5},
                                                  {"minigameTickClip", "sounds/tick.wav"},
                                                  {"upgradeButtonClip", "sounds/upgrade.wav"}});
    // Keeps errors only; a test interested in warnings needs its own subscription. The lambda
    // captures this, so TearDown has to unsubscribe before the fixture is destroyed.
    logToken = engine::EngineLog::Subscribe([this](const engine::LogEntry& e) {
      if (e.level == engine::LogLevel::Error) errors.push_back(e.message);
    });
  }

  void TearDown() override {
    // The engine goes first, while the log subscription, the URL opener and the scratch folder
    // still exist, so errors logged during its shutdown are still collected.
    engine.reset();
    engine::EngineLog::Unsubscribe(logToken);
    platform::SetUrlOpener(nullptr);
    ResetGameGlobals();
    std::error_code ec;
    // Removes the links themselves without following them, so the shipped content stays. The error
    // code overload reports a failure without throwing.
    std::filesystem::remove_all(root, ec);
  }

  void Write(const std::string& relative, const Json& content) {
    std::ofstream(root / relative) << content.dump(2);
  }

  // Empty course scenes, so a level's request for the next one stays open until the frame
  // ends instead of failing at once (a failed load lets the level ask again).
  void WriteCourseScenes() {
    for (const char* course : Constants::SceneNames) {
      Write(std::string("scenes/") + course + ".json", Json{{"objects", Json::array()}});
    }
  }

  // A fresh engine on fake clocks with the scripted service; `ints` are stored first.
  void MakeEngine(const std::map<std::string, int>& ints = {}) {
    // The old engine is destroyed before the app service and scene order are reset and the new one
    // is built. The scratch folder is kept, while gc and ui go on pointing at the old scene until
    // LoadUi runs.
    engine.reset();
    app::AppService::ResetForNewEngine();
    SceneOrderManager::Reset();
    FakeClockConfig made = MakeFakeClockConfig(root, kNow, engine::EngineConfig{}.seed);
    utc = made.utc;
    mono = made.mono;
    engine = std::make_unique<engine::Engine>(std::move(made.config));
    engine::ui::InstallUi(*engine);
    // Stored before the service starts and before any scene loads, so the game sees these values
    // from its first read.
    for (const auto& [k, v] : ints) engine->prefs().SetInt(k, v);
    // The factories capture a copy of the shared pointer instead of the fixture, so they keep the
    // Script alive by themselves.
    app::AppService::SetFactories([s = script] { return std::make_unique<ScriptedWrapper>(s); },
                                  [s = script] { return std::make_unique<ScriptedEvents>(s); });
    app::AppService* service = app::AppService::Instance();
    engine->routines().Start(service->Initialize());
    // Stops as soon as the service is ready, and after three frames at the latest, so a stuck
    // start cannot hang the test.
    for (int i = 0; i < 3 && !service->IsInitialized(); ++i) Frame();
  }

  // Loads a scene of the level UI beside a base level controller and runs its first frame.
  void LoadUi() {
    // The controller's uiController field names the second object by its id, "ui", so the two ids
    // must stay in step.
    Json objects = Json::array({
        {{"name", "GameController"},
         {"id", "gc"},
         {"components", Json::array({{{"type", "GameControllerScript"}, {"uiController", "ui"}}})}},
        {{"template", "templates/ui/LevelUI"}, {"id", "ui"}},
    });
    Write("scenes/UiTest.json", Json{{"objects", objects}});
    // As in Finish, a failed assertion leaves only LoadUi, so gc and ui may be stale or null when
    // the test continues.
    ASSERT_TRUE(engine->LoadSceneNow("UiTest"));
    Frame();
    gc = engine->FindObjectOfType<GameControllerScript>();
    ui = engine->FindObjectOfType<UIController>();
    ASSERT_NE(gc, nullptr);
    ASSERT_NE(ui, nullptr);
  }

  void Frame(double seconds = 1.0 / 60.0) {
    // The clock moves by the same step the frame receives, so code reading the clock agrees with
    // code using the frame time. Advancing mono alone lets time pass without running a frame, as
    // the haptic throttle test does.
    mono->Advance(seconds);
    engine->RunFrame(seconds);
  }

  // A missing path fails the test here and returns null. Active then returns false, so expecting
  // an element to be inactive cannot pass unnoticed on a misspelled path.
  engine::SceneObject* Find(const std::string& path) {
    engine::SceneObject* o = engine->FindByPath("LevelUI/" + path);
    EXPECT_NE(o, nullptr) << path;
    return o;
  }
  bool Active(const std::string& path) {
    engine::SceneObject* o = Find(path);
    return o && o->activeInHierarchy();
  }
  bool Press(const std::string& path) {
    return engine::ui::PressByPath(*engine, "LevelUI/" + path);
  }
  std::string TextOf(const std::string& path) {
    engine::SceneObject* o = Find(path);
    auto* t = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return t ? t->text : std::string("<no text>");
  }
  // The fallback lies far outside any plausible layout position, so a missing object or
  // RectTransform is not mistaken for a real x.
  float X(const std::string& path) {
    engine::SceneObject* o = Find(path);
    auto* r = o ? o->GetComponent<engine::ui::RectTransform>() : nullptr;
    return r ? r->anchoredPosition.x : -99999.f;
  }
  // Pass a default the game would not store to tell a missing key from a stored zero, as in
  // Int("Cash", -1).
  int Int(const std::string& key, int def = 0) { return engine->prefs().GetInt(key, def); }

  // A fixed start time, so results do not depend on the day the tests run.
  static constexpr int64_t kNow = 1'800'000'000;
  std::filesystem::path root;
  std::unique_ptr<engine::Engine> engine;
  // Both clock pointers are replaced by each MakeEngine call, so do not keep copies across one.
  engine::FakeUtcClock* utc = nullptr;
  engine::FakeMonotonicClock* mono = nullptr;
  std::shared_ptr<Script> script;
  GameControllerScript* gc = nullptr;
  UIController* ui = nullptr;
  std::vector<std::string> errors;
  int logToken = 0;
};

}  // namespace rampline::game::uitest
