#include "GameHost.h"

#include <chrono>
#include <iostream>

#include "GameAssembly.h"
#include "StateDump.h"
#include "engine/EngineLog.h"
#include "engine/PreferenceStore.h"

namespace rampline::cli {

GameHost::GameHost(HostSettings settings) : settings_(std::move(settings)) {
  engine::EngineConfig config;
  config.contentRoot = settings_.contentRoot;
  config.prefs = engine::OpenSqlitePreferenceStore(settings_.dataDir / "prefs.sqlite");
  config.seed = settings_.seed;
  engine_ = std::make_unique<engine::Engine>(std::move(config));
  engine_->screen().width = settings_.width;
  engine_->screen().height = settings_.height;
}

GameHost::~GameHost() { Shutdown(); }

bool GameHost::Boot(std::vector<InputEvent> script) {
  engine::Engine& e = *engine_;
  RegisterAllTypes();
  // Scripted input goes in before the window's own events.
  if (!script.empty()) {
    e.AddSystem(std::make_unique<InputScriptPlayer>(
        std::move(script), [](engine::Engine& engine, const std::string& path) {
          return PressUiObject(engine, path);
        }));
  }
  const Presentation wanted = !settings_.headless   ? Presentation::Window
                              : settings_.nullRenderer ? Presentation::Null
                                                       : Presentation::Offscreen;
  InstallSystems(e, wanted, settings_.width, settings_.height);
  InstallPlatformStandins(e, settings_.dataDir.string(), settings_.headless,
                          settings_.remoteConfig.string());
  StartFramework(e, settings_.dataDir.string(), settings_.headless);
  InstallAdvertising(e, settings_.headless);
  if (settings_.autoplay && !InstallAutoplayBot(e)) {
    engine::EngineLog::Error("--autoplay: this build has no game to play");
    return false;
  }
  if (!e.LoadSceneNow(kBootScene)) {
    engine::EngineLog::Error("cannot start: the boot scene did not load");
    return false;
  }
  return true;
}

void GameHost::Run(int64_t frames) {
  engine::Engine& e = *engine_;
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  for (int64_t frame = 0; (frames < 0 || frame < frames) && !e.quitRequested(); ++frame) {
    double delta = 1.0 / 60.0;
    if (!settings_.headless) {
      const auto now = Clock::now();
      delta = std::chrono::duration<double>(now - last).count();
      last = now;
    }
    e.RunFrame(delta);
  }
}

bool GameHost::Screenshot(const std::filesystem::path& file) { return WriteScreenshot(*engine_, file.string()); }

nlohmann::json GameHost::DumpState() {
  StateSources sources;
  sources.ui = VisibleUiTexts;
  sources.level = LevelState;
  sources.sections = ExtraStateSections();
  return cli::DumpState(*engine_, sources);
}

void GameHost::Shutdown() {
  if (engine_) engine_->Shutdown();
}

}  // namespace rampline::cli
