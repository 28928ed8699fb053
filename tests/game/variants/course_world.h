#pragma once
// A headless game over the shipped content: the real course scenes, physics, the
// game's types, a memory preference store and fake clocks, with the level bot
// available for scripted attempts. Error lines of the engine log are collected.
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "../level/level_test_support.h"
#include "app/AppService.h"
#include "app/AppTypes.h"
#include "engine/Clocks.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Ui.h"
#include "framework/localization/LocalizationTypes.h"
#include "game/GameTypes.h"
#include "game/autoplay/Autoplay.h"
#include "game/constants/Constants.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SceneOrderManager.h"
#include "game/level/GameControllerScript.h"
#include "platform/Haptics.h"

namespace rampline::game::testing {

class CourseWorld {
 public:
  static constexpr double kFrame = 1.0 / 60.0;

  // `audio` replaces the silent sound device (a test that listens to the mix).
  explicit CourseWorld(const std::map<std::string, int>& prefs = {}, uint64_t seed = 11,
                       const std::string& contentRoot = RAMPLINE_CONTENT_DIR,
                       std::unique_ptr<engine::audio::AudioBackend> audio = nullptr) {
    engine::physics::RegisterPhysicsTypes();
    engine::audio::RegisterAudioTypes();
    engine::ui::RegisterUiTypes();
    engine::render::RegisterRenderTypes();
    Talvane::Localization::RegisterLocalizationTypes();
    app::RegisterAppTypes();
    RegisterGameTypes();
    app::AppService::ResetForNewEngine();
    SceneOrderManager::Reset();
    GameSettings::Reset();
    rec = std::make_shared<Recorder>();
    platform::SetHaptics(std::make_unique<CountingHaptics>(rec));
    logToken_ = engine::EngineLog::Subscribe([this](const engine::LogEntry& e) {
      if (e.level == engine::LogLevel::Error) errors.push_back(e.message);
    });
    FakeClockConfig made = MakeFakeClockConfig(contentRoot, 1'800'000'000, seed);
    mono_ = made.mono;
    engine = std::make_unique<engine::Engine>(std::move(made.config));
    engine::physics::InstallPhysics(*engine);
    if (audio) {
      engine->AddSystem(std::make_unique<engine::audio::AudioSystem>(std::move(audio)));
    } else {
      engine::audio::InstallAudio(*engine, true);
    }
    engine::ui::InstallUi(*engine);
    for (const auto& [k, v] : prefs) engine->prefs().SetInt(k, v);
    app::AppService::SetFactories([r = rec] { return std::make_unique<RecordingWrapper>(r); },
                                  [r = rec] { return std::make_unique<RecordingEvents>(r); });
    app::AppService* service = app::AppService::Instance();
    engine->routines().Start(service->Initialize());
    for (int i = 0; i < 3 && !service->IsInitialized(); ++i) Frame();
  }

  ~CourseWorld() {
    engine->Shutdown();
    engine.reset();
    engine::EngineLog::Unsubscribe(logToken_);
    platform::SetHaptics(nullptr);
    app::AppService::SetFactories(nullptr, nullptr);
    app::AppService::ResetForNewEngine();
    SceneOrderManager::Reset();
    GameSettings::Reset();
  }

  // Loads the course scene of `stage` (stored as "StageId") and runs its first frame.
  GameControllerScript* Load(int stage) {
    engine->prefs().SetInt("StageId", stage);
    if (!engine->LoadSceneNow(Constants::GetSceneName(stage))) return nullptr;
    Frame();
    return level();
  }

  GameControllerScript* level() { return engine->FindObjectOfType<GameControllerScript>(); }

  void Frame() {
    mono_->Advance(kFrame);
    engine->RunFrame(kFrame);
  }

  void Hold(bool down) {
    engine->input().InjectTouch(0, down ? engine::TouchPhase::Began : engine::TouchPhase::Ended,
                                engine::Vec2(640.f, 200.f));
  }

  // Presses start and holds the screen until the end screen shows (or `seconds`
  // of frames pass). Returns the level, or null when it went away.
  GameControllerScript* RunHeld(float seconds = 40.f) {
    GameControllerScript* gc = level();
    if (!gc) return nullptr;
    gc->StartLevel();
    Hold(true);
    for (int i = 0; i < static_cast<int>(seconds / kFrame) && !gc->_endScreen; ++i) {
      Frame();
      if (gc->Phase() == "newCarScreen") {
        gc->AddFreeUpgrades();
        gc->ShowEndScreen();
      }
    }
    Hold(false);
    return gc;
  }

  std::unique_ptr<engine::Engine> engine;
  std::shared_ptr<Recorder> rec;
  std::vector<std::string> errors;

 private:
  engine::FakeMonotonicClock* mono_ = nullptr;
  int logToken_ = 0;
};

}  // namespace rampline::game::testing
