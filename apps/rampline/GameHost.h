#pragma once
// Puts the game together: the engine with its systems (physics, audio, UI,
// rendering, the framework), the game's types, the boot scene; then runs the
// main loop. The one place that knows every layer.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "InputScript.h"
#include "SessionRecorder.h"
#include "engine/Clocks.h"
#include "engine/Engine.h"

namespace rampline::cli {

struct HostSettings {
  bool headless = false;      // simulated time, 1/60 s a frame
  bool nullRenderer = false;  // no GL at all (--headless); otherwise offscreen when headless
  uint64_t seed = 1;
  std::filesystem::path dataDir;
  std::filesystem::path contentRoot;
  std::filesystem::path remoteConfig;
  std::string promoServer;  // empty: cross-promotion stays off
  bool autoplay = false;
  // Count the frames in which the camera does not see the car (for the state dump).
  bool watchCameraView = false;
  // Every Nth frame is written as screenshotDir/frame-NNNNNN.png (0: none).
  int64_t screenshotEvery = 0;
  std::filesystem::path screenshotDir;
  // The screen in pixels: a phone's portrait screen unless --window says otherwise.
  int width = 540;
  int height = 960;
  int quality = -1;  // a fixed picture quality level; -1: adapted in a window
  // Simulated time (1/60 s a frame, a simulated wall clock) in a window too: a recorded
  // session runs so, at most as fast as real time, so that its replay is the same run.
  bool fixedStep = false;
  bool paceToRealTime = true;  // a window on simulated time waits for real time (tests need not)
  // Popups and adverts wait for the player even without a window: a recorded window
  // session being replayed.
  bool interactive = false;
  // Where the simulated wall clock starts (ms since 1970); empty: now.
  std::optional<int64_t> clockStartMs;
  std::filesystem::path record;  // --record: the session's input script goes here
};

inline constexpr const char* kBootScene = "Boot";

class GameHost {
 public:
  explicit GameHost(HostSettings settings);
  ~GameHost();

  // Loads the boot scene; false (with an error line) when it cannot.
  bool Boot(std::vector<InputEvent> script);
  // Runs until the game quits, a stop signal comes, `frames` frames have run (-1: no
  // limit; frames of a paused game count too), or the game could not leave the boot
  // scene because the scene it asked for did not load.
  // False when a frame picture asked for could not be written, or a recording could
  // not be started.
  bool Run(int64_t frames);
  // The scene that failed to load before the game left the boot scene; empty when none did.
  const std::string& StartFailure() const { return startFailure_; }
  // The player leaves: the application's pause notice (which stores the exit time that
  // pays the offline reward) unless the game is already paused. However a run ends (its
  // frame limit, a closed window, a stop signal), it is left once; Shutdown leaves too.
  void Leave();
  bool Screenshot(const std::filesystem::path& file);
  nlohmann::json DumpState();
  void Shutdown();

  engine::Engine& engine() { return *engine_; }
  // The digest of the settings the run started from (see SessionRecorder.h).
  const std::string& settingsDigest() const { return settingsDigest_; }

 private:
  bool simulatedTime() const { return settings_.headless || settings_.fixedStep; }

  HostSettings settings_;
  std::unique_ptr<engine::Engine> engine_;
  engine::FakeUtcClock* simulatedUtc_ = nullptr;  // simulated time: owned by the engine
  std::string startFailure_;
  std::string settingsDigest_;
  std::unique_ptr<SessionRecorder> recorder_;
  SessionRecorder* recording_ = nullptr;  // the recorder once the engine owns it
  int64_t framesRun_ = 0;
  bool left_ = false;
};

}  // namespace rampline::cli
