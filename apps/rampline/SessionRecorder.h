#pragma once
// `--record FILE`: writes a window session as an input script that a headless run
// replays to the same end state. The file opens with "#@" lines (seed, window size,
// a digest of the settings, the wall clock at start), then holds every input event
// the engine was handed, stamped with the frame's time, and closes with the number
// of frames the session ran. See InputScript.h for the lines.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/EngineSystem.h"
#include "engine/Input.h"
#include "engine/PreferenceStore.h"

namespace rampline::cli {

struct RecordingStart {
  uint64_t seed = 1;
  int width = 0, height = 0;
  std::string settingsDigest;
  int64_t clockStartMs = 0;
};

class SessionRecorder final : public engine::EngineSystem {
 public:
  // Opens the file; `ok()` tells whether it could.
  SessionRecorder(const std::filesystem::path& file, const RecordingStart& start);
  bool ok() const { return static_cast<bool>(out_); }

  // Starts listening to the engine's input.
  void Attach(engine::Engine& engine);
  // A tap on a UI object by path that a script made (it goes past the input model).
  void RecordPress(engine::Engine& engine, const std::string& path);
  // Writes how many frames ran and closes the file.
  void Finish(int64_t frames);

  void ApplicationPaused(engine::Engine& engine, bool paused) override;
  void LateFrame(engine::Engine& engine) override;
  void Shutdown(engine::Engine& engine) override;

 private:
  void Write(engine::Engine& engine, const std::string& event);
  void Record(engine::Engine& engine, const engine::Input::Pending& event);

  std::ofstream out_;
  double width_, height_;  // the screen size the header names
  engine::Engine* engine_ = nullptr;
};

// A digest of what a run starts from besides its input: the stand-ins' settings file,
// the remote-configuration file, the promotion server and the stored preferences. A
// replay whose digest differs from the recording's is warned that it may go elsewhere.
std::string SettingsDigest(const std::filesystem::path& dataDir,
                           const std::filesystem::path& remoteConfig,
                           const std::string& promoServer, const engine::PreferenceStore& prefs);

}  // namespace rampline::cli
