#include "GameHost.h"

#include <chrono>
#include <cstdio>
#include <iostream>
#include <thread>

#include "FrameOverlay.h"
#include "GameAssembly.h"
#include "StateDump.h"
#include "StopSignals.h"
#include "TesterSections.h"
#include "engine/EngineLog.h"
#include "engine/PreferenceStore.h"
#include "engine/render/Renderer.h"

namespace rampline::cli {

GameHost::GameHost(HostSettings settings) : settings_(std::move(settings)) {
  engine::EngineConfig config;
  config.contentRoot = settings_.contentRoot;
  config.prefs = engine::OpenSqlitePreferenceStore(settings_.dataDir / "prefs.sqlite");
  config.seed = settings_.seed;
  settingsDigest_ =
      SettingsDigest(settings_.dataDir, settings_.remoteConfig, settings_.promoServer, *config.prefs);
  int64_t clockStartMs = 0;
  if (simulatedTime()) {
    // Headless time is simulated, and so is the wall clock: it starts at the real moment
    // (or a recording's) and moves 1/60 s a frame, so pacing by elapsed time (adverts,
    // offline rewards) gives the same run for the same seed and script on any machine.
    using namespace std::chrono;
    clockStartMs = settings_.clockStartMs.value_or(
        duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
    auto clock = std::make_unique<engine::FakeUtcClock>(system_clock::time_point(milliseconds(clockStartMs)));
    simulatedUtc_ = clock.get();
    config.utcClock = std::move(clock);
  }
  if (!settings_.record.empty()) {
    RecordingStart start;
    start.seed = settings_.seed;
    start.width = settings_.width;
    start.height = settings_.height;
    start.settingsDigest = settingsDigest_;
    start.clockStartMs = clockStartMs;
    recorder_ = std::make_unique<SessionRecorder>(settings_.record, start);
  }
  engine_ = std::make_unique<engine::Engine>(std::move(config));
  engine_->screen().width = settings_.width;
  engine_->screen().height = settings_.height;
}

GameHost::~GameHost() { Shutdown(); }

bool GameHost::Boot(std::vector<InputEvent> script) {
  engine::Engine& e = *engine_;
  RegisterAllTypes();
  InstallTesterSections();
  if (!settings_.promoServer.empty()) UsePromotionServer(settings_.promoServer);
  if (recorder_) {
    if (!recorder_->ok()) {
      engine::EngineLog::Error("--record: cannot write '" + settings_.record.string() + "'");
      return false;
    }
    recording_ = recorder_.get();
    recording_->Attach(e);
    e.AddSystem(std::move(recorder_));
  }
  // Scripted input goes in before the window's own events.
  if (!script.empty()) {
    e.AddSystem(std::make_unique<InputScriptPlayer>(
        std::move(script), [recorder = recording_](engine::Engine& engine, const std::string& path) {
          if (recorder) recorder->RecordPress(engine, path);
          return PressUiObject(engine, path);
        }));
  }
  const Presentation wanted = !settings_.headless   ? Presentation::Window
                              : settings_.nullRenderer ? Presentation::Null
                                                       : Presentation::Offscreen;
  // Where nothing is drawn, advert videos last their duration undecoded.
  DecodeVideos(InstallSystems(e, wanted, settings_.width, settings_.height) != Presentation::Null);
  if (settings_.quality >= 0) {
    if (auto* renderer = engine::render::Renderer::Of(e)) {
      renderer->SetQualityLevel(static_cast<std::size_t>(settings_.quality));
    }
  }
  InstallFrameOverlay(e);
  InstallDisplayCutout(e, settings_.dataDir);
  // Popups answer and adverts close by themselves only where nobody could press them.
  const bool unattended = settings_.headless && !settings_.interactive;
  InstallPlatformStandins(e, settings_.dataDir.string(), unattended, settings_.remoteConfig.string());
  StartFramework(e, settings_.dataDir.string(), settings_.headless);
  InstallAdvertising(e, unattended);
  // The check walks every drawn solid each frame; only a dump reads its count.
  if (settings_.watchCameraView) InstallCameraViewMonitor(e);
  if (settings_.autoplay && !InstallAutoplayBot(e)) {
    engine::EngineLog::Error("--autoplay: this build has no game to play");
    return false;
  }
  // Nothing else would end a game stuck on the boot scene; the engine's line names the file.
  e.sceneLoadFailed.Subscribe([this](const std::string& name) {
    const std::string active = engine_->activeSceneName();
    if (active.empty() || active == kBootScene) startFailure_ = name;
  });
  return e.LoadSceneNow(kBootScene);
}

namespace {

std::filesystem::path FramePicturePath(const std::filesystem::path& dir, int64_t frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(frame));
  return dir / name;
}

}  // namespace

bool GameHost::Run(int64_t frames) {
  engine::Engine& e = *engine_;
  bool picturesWritten = true;
  using Clock = std::chrono::steady_clock;
  auto last = Clock::now();
  // A window on simulated time keeps to real time: it waits when a frame came early.
  auto paceStart = last;
  double paced = 0.0;
  for (int64_t frame = 0;
       (frames < 0 || frame < frames) && !e.quitRequested() && startFailure_.empty(); ++frame) {
    if (StopSignalReceived()) {
      // Leaving as a closed window does: the pause notice first, then the quit. A
      // recording counts one frame more, so that its replay takes the pause in a frame
      // of its own, in which nothing advances.
      if (recording_) ++framesRun_;
      e.SetApplicationPaused(true);
      e.RequestQuit();
      break;
    }
    double delta = 1.0 / 60.0;
    if (!simulatedTime()) {
      const auto now = Clock::now();
      delta = std::chrono::duration<double>(now - last).count();
      last = now;
    } else if (!settings_.headless && settings_.paceToRealTime) {
      paced += delta;
      const auto due = paceStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(paced));
      const auto now = Clock::now();
      if (due > now) {
        std::this_thread::sleep_until(due);
      } else if (now - due > std::chrono::milliseconds(250)) {
        // Far behind (a slow frame, a paused wait): carry on from now, no burst to catch up.
        paceStart = now;
        paced = 0.0;
      }
    }
    const bool wasPaused = e.applicationPaused();
    e.RunFrame(delta);
    ++framesRun_;
    if (simulatedUtc_) simulatedUtc_->Advance(std::chrono::duration<double>(delta));
    // The frame that resumed may have waited long for the window's event; that wait
    // was time away, not the next frame's time.
    if (wasPaused && !e.applicationPaused()) last = Clock::now();
    const int64_t drawn = e.time().frameCount();
    if (settings_.screenshotEvery > 0 && drawn % settings_.screenshotEvery == 0 &&
        picturesWritten) {
      // One failure (no renderer, a full disk) is reported once, not on every later frame.
      picturesWritten = Screenshot(FramePicturePath(settings_.screenshotDir, drawn));
    }
  }
  return picturesWritten;
}

bool GameHost::Screenshot(const std::filesystem::path& file) { return WriteScreenshot(*engine_, file.string()); }

nlohmann::json GameHost::DumpState() {
  StateSources sources;
  sources.ui = VisibleUiTexts;
  sources.level = LevelState;
  sources.sections = ExtraStateSections();
  sources.sections.push_back({"settings", SettingsState});
  // Only runs whose remote configuration made the QA panel have its section.
  if (TesterGuiPresent(*engine_)) sources.sections.push_back({"testerGui", DumpTesterGuiState});
  const std::string dataDir = settings_.dataDir.string();
  sources.sections.push_back({"assets", [dataDir](engine::Engine&) { return AssetsState(dataDir); }});
  return cli::DumpState(*engine_, sources);
}

void GameHost::Leave() {
  // The recording ends before the leaving's pause: the replay leaves by itself too.
  if (recording_) {
    recording_->Finish(framesRun_);
    recording_ = nullptr;
  }
  if (left_ || !engine_) return;
  left_ = true;
  engine_->SetApplicationPaused(true);
}

void GameHost::Shutdown() {
  Leave();
  if (engine_) engine_->Shutdown();
}

}  // namespace rampline::cli
