/*
 * Turns the words of the command line into an options record, or into one error message. A leading
 * "prefs" takes a short path that only collects the command's words; otherwise the words are read
 * from left to right, each option that needs a value drawing it from the words after it. Rules
 * about options that exclude each other are checked once all words are read, so their order on the
 * line does not matter. The first error ends the parse with the options partly filled, so a caller
 * must look at the error before using them.
 */
#include "Options.h"

#include <charconv>
#include <string>

namespace rampline::cli {

// The ranges and defaults named here are plain text, not taken from the code. A change to the
// quality levels, the default seed or the default screen size has to be made here as well.
const char* const kUsage =
    "usage: rampline [--headless] [--data-dir DIR] [--remote-config FILE] [--seed N]\n"
    "                [--frames N] [--autoplay] [--input-script FILE]\n"
    "                [--screenshot FILE] [--screenshot-every N DIR] [--dump-state FILE]\n"
    "                [--promo-server URL] [--window WxH] [--record FILE]\n"
    "                [--quality auto|0-3]\n"
    "                [--log-level LEVEL] [--log-filter CATEGORIES]\n"
    "       rampline prefs list|get KEY|set KEY int|float|string VALUE [--data-dir DIR]\n"
    "\n"
    "  --headless          no window and no GPU; simulated time advances 1/60 s a frame\n"
    "  --data-dir DIR      where the preference store and records live\n"
    "                      (default $XDG_DATA_HOME/rampline)\n"
    "  --remote-config F   remote configuration values from a local JSON file\n"
    "  --seed N            seed of the game's random source (default 1)\n"
    "  --frames N          end after N frames\n"
    "  --autoplay          a simple bot plays and prints one line per attempt\n"
    "  --input-script F    replay timed input (see README)\n"
    "  --screenshot F      write the last frame as PNG at exit\n"
    "  --screenshot-every N DIR\n"
    "                      write every Nth frame as DIR/frame-NNNNNN.png (not with --headless)\n"
    "  --dump-state F      write scene, frame, preferences, level and UI state as JSON at exit\n"
    "  --promo-server URL  switch cross-promotion on against this promotion server\n"
    "                      (tools/promo-server)\n"
    "  --window WxH        the screen's size in pixels, landscape too (default 540x960,\n"
    "                      a phone held upright); a window larger than the display is\n"
    "                      scaled down to fit it\n"
    "  --quality auto|0-3  the picture's quality: auto (default) lets a window lower the\n"
    "                      shadow filtering and then the 3D resolution when frames miss\n"
    "                      60 a second; 0 is full, 1 to 3 fixed lower levels\n"
    "  --log-level LEVEL   lowest severity the log on stderr keeps: info, warning, error, none\n"
    "  --log-filter CATEGORY[=LEVEL],...\n"
    "                      framework logger categories (Talvane.CrossPromo) with their own\n"
    "                      lowest severity (info when not given)\n"
    "  --record F          write this window session as an input script; replay it with\n"
    "                      --headless --input-script F (time then runs 1/60 s a frame)\n"
    "\n"
    "Standard output carries only the bot's attempt lines and prefs answers; the log goes to\n"
    "standard error.\n";

namespace {

// Larger than any display, small enough that a frame's buffers stay allocatable.
constexpr int kMaxScreenSide = 8192;

// The whole word must be the number: "60fps" stops at the "f" and fails, as do an empty word, a
// leading plus sign and a value too large for T. An unsigned T also refuses a minus sign.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
  const char* begin = text.data();
  const char* end = begin + text.size();
  auto [ptr, ec] = std::from_chars(begin, end, out);
  return ec == std::errc() && ptr == end && !text.empty();
}

// "WxH" with both sides whole numbers from 1 to kMaxScreenSide.
bool ParseScreenSize(const std::string& text, int& width, int& height) {
  // "540x960" is cut at index 3 into "540" and "960". Only a small "x" separates, and "x960" fails
  // because its first part is empty.
  const size_t x = text.find('x');
  if (x == std::string::npos) return false;
  int w = 0, h = 0;
  if (!ParseNumber(text.substr(0, x), w) || !ParseNumber(text.substr(x + 1), h)) return false;
  if (w < 1 || h < 1 || w > kMaxScreenSide || h > kMaxScreenSide) return false;
  // The outputs are written only after both sides have passed, so a refused size leaves the
  // caller's width and height as they were.
  width = w;
  height = h;
  return true;
}

}  // namespace

// `args` starts with the first word after the program's name. An empty list is valid and gives the
// default options.
ParseResult ParseOptions(const std::vector<std::string>& args) {
  ParseResult result;
  Options& o = result.options;
  size_t i = 0;
  // "prefs" counts only as the first word. In "--seed 3 prefs" it reaches the end of the option
  // chain and is reported as unknown.
  if (!args.empty() && args[0] == "prefs") {
    o.prefsCommand = true;
    // --data-dir may appear anywhere after "prefs"; the rest belongs to the command.
    for (i = 1; i < args.size(); ++i) {
      if (args[i] == "--data-dir") {
        if (i + 1 >= args.size()) {
          result.error = "--data-dir needs a value";
          return result;
        }
        o.dataDir = args[++i];
      } else {
        // The command's words are kept in order and not checked here: "prefs get --data-dir d
        // music" leaves "get" and "music", with "d" as the data directory.
        o.prefsArgs.push_back(args[i]);
      }
    }
    return result;
  }
  // Steps the loop's own index on to the value, so that the loop does not read it as an option
  // next. The word is taken as it stands, dashes included, so "--frames -1" reaches the number
  // check and gets that message. On null the error is already set and the caller just returns. The
  // pointer refers into `args`.
  auto value = [&](const std::string& name) -> const std::string* {
    if (i + 1 >= args.size()) {
      result.error = name + " needs a value";
      return nullptr;
    }
    return &args[++i];
  };
  for (i = 0; i < args.size(); ++i) {
    // The reference stays on the option's own word while value() moves the index, so the messages
    // below still name the option.
    const std::string& a = args[i];
    // Help does not end the parse: the words after it are still checked, and a bad one sets the
    // error alongside this flag.
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--headless") {
      o.headless = true;
    } else if (a == "--autoplay") {
      o.autoplay = true;
    } else if (a == "--data-dir" || a == "--remote-config" || a == "--input-script" ||
               a == "--screenshot" || a == "--dump-state" || a == "--record") {
      const std::string* v = value(a);
      if (!v) return result;
      // An empty path has to be refused, because the checks after the loop read an empty string as
      // an option that was not given.
      if (v->empty()) {
        result.error = a + " needs a non-empty path";
        return result;
      }
      if (a == "--data-dir") o.dataDir = *v;
      if (a == "--remote-config") o.remoteConfig = *v;
      if (a == "--input-script") o.inputScript = *v;
      if (a == "--screenshot") o.screenshot = *v;
      if (a == "--dump-state") o.dumpState = *v;
      if (a == "--record") o.record = *v;
    } else if (a == "--promo-server") {
      const std::string* v = value(a);
      if (!v) return result;
      // rfind with position 0 can match only at the very start, which makes it a prefix test. It
      // is case-sensitive.
      if (v->rfind("http://", 0) != 0 && v->rfind("https://", 0) != 0) {
        result.error = "--promo-server needs an http or https address, got '" + *v + "'";
        return result;
      }
      o.promoServer = *v;
    } else if (a == "--window") {
      const std::string* v = value(a);
      if (!v) return result;
      if (!ParseScreenSize(*v, o.width, o.height)) {
        result.error = "--window needs WIDTHxHEIGHT in pixels (1 to " + std::to_string(kMaxScreenSide) +
                       " each), got '" + *v + "'";
        return result;
      }
      // The flag is needed because a size equal to the default cannot be told from no size by its
      // numbers.
      o.windowGiven = true;
    } else if (a == "--quality") {
      const std::string* v = value(a);
      if (!v) return result;
      int level = 0;
      if (*v == "auto") {
        // Clearing the value lets a later "auto" undo an earlier level, as with "--quality 2
        // --quality auto".
        o.quality.reset();
      } else if (ParseNumber(*v, level) && level >= 0 && level <= 3) {
        o.quality = level;
      } else {
        result.error = "--quality needs auto or a level from 0 to 3, got '" + *v + "'";
        return result;
      }
    } else if (a == "--log-level") {
      const std::string* v = value(a);
      if (!v) return result;
      // The result is stored first and tested in place; an empty one means that the word names no
      // level.
      o.log.typeFilter = Talvane::FilteredLogger::ParseLogLevel(*v);
      if (!o.log.typeFilter) {
        result.error = "--log-level needs info, warning, error or none, got '" + *v + "'";
        return result;
      }
    } else if (a == "--log-filter") {
      const std::string* v = value(a);
      if (!v) return result;
      // The parser fills the categories and returns its message, which is empty on success, so it
      // can go straight into the result's error.
      result.error = Talvane::FilteredLogger::ParseLogFilter(*v, o.log.categories);
      if (!result.error.empty()) return result;
    } else if (a == "--seed") {
      const std::string* v = value(a);
      if (!v) return result;
      if (!ParseNumber(*v, o.seed)) {
        result.error = "--seed needs a non-negative integer, got '" + *v + "'";
        return result;
      }
      // Marks the seed as chosen, since an explicit 1 has the same value as the default.
      o.seedGiven = true;
    } else if (a == "--screenshot-every") {
      const std::string* n = value(a);
      if (!n) return result;
      if (!ParseNumber(*n, o.screenshotEvery) || o.screenshotEvery <= 0) {
        result.error = "--screenshot-every needs a positive frame count, got '" + *n + "'";
        return result;
      }
      // A second call takes the word after the count: "--screenshot-every 10 shots" gives 10 and
      // "shots" and moves the index by two. The count is checked first, so a bad count is reported
      // even when the directory is missing too.
      const std::string* dir = value(a);
      if (!dir) return result;
      if (dir->empty()) {
        result.error = a + " needs a non-empty directory";
        return result;
      }
      o.screenshotDir = *dir;
    } else if (a == "--frames") {
      const std::string* v = value(a);
      if (!v) return result;
      int64_t frames = 0;
      // Zero is accepted. A negative count is refused because GameHost::Run takes one to mean no
      // limit.
      if (!ParseNumber(*v, frames) || frames < 0) {
        result.error = "--frames needs a non-negative integer, got '" + *v + "'";
        return result;
      }
      o.frames = frames;
    } else {
      // Stray words without dashes end up here too, as no option takes free arguments.
      result.error = "unknown option '" + a + "' (see --help)";
      return result;
    }
  }
  // From here on the options are judged together. Only the first conflict is reported, so a line
  // that breaks several of these rules shows them one at a time.
  if (!o.record.empty() && o.headless) {
    result.error = "--record records a window session; a headless run's input is its --input-script";
    return result;
  }
  if (!o.record.empty() && o.autoplay) {
    result.error = "--record cannot record --autoplay: the bot presses past the input a replay reads";
    return result;
  }
  // --headless has no renderer at all; a picture needs the offscreen one (leave out
  // --headless: without a display the program renders offscreen by itself).
  if (o.screenshotEvery > 0 && o.headless) {
    result.error = "--screenshot-every needs a rendered picture; --headless draws none";
    return result;
  }
  // Kept apart from the check above so that the message names the option that was actually typed.
  if (!o.screenshot.empty() && o.headless) {
    result.error = "--screenshot needs a rendered picture; --headless draws none";
    return result;
  }
  // An empty error is the only sign of success.
  return result;
}

}  // namespace rampline::cli
