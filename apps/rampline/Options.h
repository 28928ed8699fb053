#pragma once
// The program's command line, parsed and checked in one place.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/LogSelection.h"

namespace rampline::cli {

struct Options {
  bool help = false;
  bool headless = false;
  std::filesystem::path dataDir;  // empty: the default data directory
  std::filesystem::path remoteConfig;
  uint64_t seed = 1;
  bool seedGiven = false;  // a replayed recording's own seed yields to --seed
  std::optional<int64_t> frames;
  bool autoplay = false;
  std::filesystem::path inputScript;
  std::filesystem::path screenshot;
  // --screenshot-every N DIR: every Nth frame as DIR/frame-NNNNNN.png (0: off).
  int64_t screenshotEvery = 0;
  std::filesystem::path screenshotDir;
  std::filesystem::path dumpState;
  // --record FILE: the window session as an input script a headless run replays.
  std::filesystem::path record;
  // --promo-server URL: cross-promotion asks this promotion server (http or https).
  std::string promoServer;
  // --window WxH: the screen's size in pixels (window, offscreen and headless alike);
  // a phone's portrait screen by default.
  int width = 540;
  int height = 960;
  // --quality LEVEL: the picture's quality level fixed (0 full to 3); empty: a window
  // adapts it to the frame budget, other pictures are at full quality.
  std::optional<int> quality;
  bool windowGiven = false;  // a replayed recording's own screen yields to --window
  // --log-level LEVEL and --log-filter CATEGORY[=LEVEL],...: what the log on stderr keeps.
  Talvane::FilteredLogger::LogSelection log;
  // `rampline prefs ...`: the words after "prefs".
  bool prefsCommand = false;
  std::vector<std::string> prefsArgs;
};

struct ParseResult {
  Options options;
  std::string error;  // one line; empty when the command line is good
};

ParseResult ParseOptions(const std::vector<std::string>& args);

extern const char* const kUsage;

}  // namespace rampline::cli
