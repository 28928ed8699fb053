// rampline: the game, and its automation entry points (see Options.cpp and README).
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ContentLocation.h"
#include "DataFolderLock.h"
#include "GameHost.h"
#include "InputScript.h"
#include "Options.h"
#include "PrefsCommand.h"
#include "StateDump.h"
#include "StopSignals.h"
#include "engine/EngineLog.h"
#include "framework/core/LoggerConfiguratorConfigNode.h"
#include "game/constants/SavedProgress.h"

namespace {

// Turns the command line into settings, runs the game with them and reports the outcome as an exit
// code. Options, remote configuration, input script and content folder are checked before the data
// folder is created and locked, so a refused run leaves nothing behind there. Help and the
// preferences command need no game and return early. Otherwise the host is built, booted, run,
// left and shut down in that order, with the screenshot and state dump taken just before shutdown.
// From main itself, 2 means the run was refused or could not start, and 1 that an output could not
// be written.
constexpr int kExitBadUsage = 2;
// A headless run with no --frames ends after ten simulated minutes.
constexpr int64_t kDefaultHeadlessFrames = 60 * 60 * 10;

// A variable that is set but empty counts as no display, the same as one that is unset.
bool HasDisplay() {
  const char* x = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  return (x && *x) || (wayland && *wayland);
}

// Leaves out unchanged when the file cannot be opened. An empty file is a success with empty text.
bool ReadFile(const std::filesystem::path& file, std::string& out) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return true;
}

// --log-level holds the engine's plain lines to that level too; the framework logger's
// lines follow its own filter, which the selection sets.
void SelectLog(const Talvane::FilteredLogger::LogSelection& selection) {
  using Talvane::FilteredLogger::Severity;
  if (selection.typeFilter) {
    const Severity mask = *selection.typeFilter;
    // The tests go from most to least severe and the last match wins, so a mask of Error and
    // Warning ends at Warning. A mask with none of the three passes on an empty optional.
    std::optional<rampline::engine::LogLevel> lowest;
    if (Any(mask & Severity::Error)) lowest = rampline::engine::LogLevel::Error;
    if (Any(mask & Severity::Warning)) lowest = rampline::engine::LogLevel::Warning;
    if (Any(mask & Severity::Info)) lowest = rampline::engine::LogLevel::Info;
    rampline::engine::EngineLog::SetLowestEchoed(lowest);
  }
  Talvane::LoggerConfigurator::LoggerConfiguratorConfigNode::SetCommandLineSelection(selection);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace rampline;
  std::vector<std::string> args(argv + 1, argv + argc);
  cli::ParseResult parsed = cli::ParseOptions(args);
  if (!parsed.error.empty()) {
    std::cerr << "rampline: " << parsed.error << "\n";
    return kExitBadUsage;
  }
  cli::Options& options = parsed.options;
  if (options.help) {
    std::cout << cli::kUsage;
    return 0;
  }
  // Set before the preferences command and the host, so both start under the chosen filter.
  SelectLog(options.log);
  const std::filesystem::path dataDir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
  // Returns before the host is built or the folder lock below is taken. The languages found in the
  // content folder feed the check on new values, and the lambda may hold them by reference because
  // they outlive the call.
  if (options.prefsCommand) {
    const std::vector<std::string> languages =
        cli::ContentLanguages(cli::FindContentRoot(argc > 0 ? argv[0] : nullptr));
    return RunPrefsCommand(options.prefsArgs, dataDir, std::cout, std::cerr,
                           game::SavedProgress::KnownKeyType,
                           [&languages](std::string_view key, const std::string& value) {
                             return game::SavedProgress::RefusedValue(key, value, languages);
                           });
  }

  if (!options.remoteConfig.empty() && !std::filesystem::is_regular_file(options.remoteConfig)) {
    std::cerr << "rampline: --remote-config file '" << options.remoteConfig.string() << "' not found\n";
    return kExitBadUsage;
  }
  std::vector<cli::InputEvent> script;
  cli::RecordingHeader recording;
  if (!options.inputScript.empty()) {
    std::string text;
    std::error_code kind;
    // Tested before reading because on Linux a stream can open a folder, which would then pass for
    // an empty script. The error_code form does not throw on a missing path, so that case falls
    // through to the "not found" message.
    if (std::filesystem::is_directory(options.inputScript, kind)) {
      std::cerr << "rampline: --input-script '" << options.inputScript.string()
                << "' is a folder, not a script file\n";
      return kExitBadUsage;
    }
    if (!ReadFile(options.inputScript, text)) {
      std::cerr << "rampline: --input-script file '" << options.inputScript.string() << "' not found\n";
      return kExitBadUsage;
    }
    cli::InputScriptParse parse = cli::ParseInputScript(text, options.inputScript.string());
    if (!parse.error.empty()) {
      std::cerr << "rampline: " << parse.error << "\n";
      return kExitBadUsage;
    }
    script = std::move(parse.events);
    recording = parse.header;
  }

  cli::HostSettings host;
  // headless covers both a requested headless run and a missing display, while nullRenderer
  // follows the option alone. The two differ when a windowed run finds no display.
  host.headless = options.headless || !HasDisplay();
  host.nullRenderer = options.headless;
  host.seed = options.seed;
  host.dataDir = dataDir;
  host.contentRoot = cli::FindContentRoot(argc > 0 ? argv[0] : nullptr);
  std::error_code found;
  if (!std::filesystem::is_directory(host.contentRoot / "scenes", found)) {
    std::cerr << "rampline: content folder '" << host.contentRoot.string()
              << "' not found (it needs a scenes folder)\n";
    return kExitBadUsage;
  }
  host.remoteConfig = options.remoteConfig;
  host.promoServer = options.promoServer;
  host.autoplay = options.autoplay;
  host.watchCameraView = !options.dumpState.empty();
  host.screenshotEvery = options.screenshotEvery;
  host.screenshotDir = options.screenshotDir;
  host.width = options.width;
  // -1 stands for no quality given.
  host.quality = options.quality.value_or(-1);
  host.height = options.height;
  host.record = options.record;
  host.fixedStep = !options.record.empty();
  if (!options.record.empty() && host.headless) {
    std::cerr << "rampline: --record needs a window, and no display was found\n";
    return kExitBadUsage;
  }
  // A recorded session replays as it was made: its seed, screen, wall clock and length,
  // with popups and adverts waiting for the recorded presses. The command line wins.
  if (recording.recorded()) {
    host.interactive = true;
    // The recorded seed needs the separate seedGiven flag, because options.seed holds a value
    // either way.
    if (recording.seed && !options.seedGiven) host.seed = *recording.seed;
    // Width and height are taken as a pair, so a header with just one of them changes nothing.
    if (recording.width && recording.height && !options.windowGiven) {
      host.width = *recording.width;
      host.height = *recording.height;
    }
    host.clockStartMs = recording.clockStartMs;
    // Stored in options so that the frame limit worked out below picks it up: a recording of 900
    // frames replays 900 unless --frames says otherwise.
    if (recording.frames && !options.frames) options.frames = *recording.frames;
  }
  if (!options.headless && !HasDisplay()) {
    std::cerr << "rampline: no display found; running headless\n";
  }
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  // ec is empty when the path exists but is not a folder, which is how the message picks its
  // wording.
  if (ec || !std::filesystem::is_directory(dataDir, ec)) {
    std::cerr << "rampline: data directory '" << dataDir.string()
              << "' cannot be used: " << (ec ? ec.message() : "it is not a folder") << "\n";
    return kExitBadUsage;
  }
  std::string lockError;
  // Needs the folder to exist already. The lock is declared before the game, so it is released
  // after the game is destroyed and covers its last writes.
  const cli::DataFolderLock dataLock = cli::DataFolderLock::Acquire(dataDir, lockError);
  if (!dataLock.Held()) {
    std::cerr << "rampline: data folder '" << dataDir.string() << "' " << lockError << "\n";
    return kExitBadUsage;
  }
  if (options.screenshotEvery > 0) {
    std::filesystem::create_directories(options.screenshotDir, ec);
    if (ec) {
      std::cerr << "rampline: cannot create screenshot directory '"
                << options.screenshotDir.string() << "': " << ec.message() << "\n";
      return 1;
    }
  }

  cli::InstallStopSignalHandlers();
  cli::GameHost game(host);
  // A mismatch only warns and the replay goes on; a recording without a digest is not compared.
  if (!recording.settingsDigest.empty() && recording.settingsDigest != game.settingsDigest()) {
    engine::EngineLog::Warning(
        "--input-script: the recording started from other settings (standins.json, remote "
        "configuration, promotion server or stored preferences); the replay may go elsewhere");
  }
  if (!game.Boot(std::move(script))) return kExitBadUsage;

  // Headless runs fall back to 60 * 60 * 10 = 36000 frames, windowed ones to -1.
  const int64_t frames = options.frames.value_or(host.headless ? kDefaultHeadlessFrames : -1);
  const bool framesWritten = game.Run(frames);
  // A failed start skips the screenshot and dump but still shuts the host down.
  if (!game.StartFailure().empty()) {
    game.Shutdown();
    return kExitBadUsage;
  }

  // The frame limit is leaving too: the exit time is stored before the state is dumped.
  game.Leave();
  // Each output is tried even if an earlier one failed; one failure is enough to make the status
  // 1.
  int status = framesWritten ? 0 : 1;
  if (!options.screenshot.empty() && !game.Screenshot(options.screenshot)) status = 1;
  if (!options.dumpState.empty() && !cli::WriteStateFile(options.dumpState, game.DumpState())) status = 1;
  game.Shutdown();
  return status;
}
