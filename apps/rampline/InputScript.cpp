/*
 * Turns timed input text into events plus a recording header, then replays those events into the
 * engine. The parser takes the text line by line: "#@" lines fill the header, and other lines lose
 * their comment, are split into words and are matched by verb. The first bad line ends the parse
 * with an error and no events, though header values read before it stay. The player walks the
 * events with an index that only moves forward, so it relies on the parser having sorted them by
 * time.
 */
#include "InputScript.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>

#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace rampline::cli {
namespace {

// Runs of blanks and tabs count as one gap, and a carriage return is white space too, so a file
// with CRLF line ends gives the same words. A blank line gives no words.
std::vector<std::string> Words(std::string_view line) {
  std::vector<std::string> words;
  std::istringstream in{std::string(line)};
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

// A finite decimal number, the whole word ("nan" and "inf" are words, not times or places).
bool ParseDouble(const std::string& s, double& out) {
  // from_chars ignores the locale and takes neither leading blanks nor a plus sign. It stops at
  // the first character that does not fit, so "1.5s" ends at the "s" and fails the pointer test,
  // although `out` already holds 1.5 by then.
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size() && !s.empty() && std::isfinite(out);
}

// The type sets the range: an unsigned T refuses a minus sign, and a number too large for T fails
// instead of wrapping.
template <class T>
bool ParseInteger(const std::string& s, T& out) {
  auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && ptr == s.data() + s.size() && !s.empty();
}

// One "#@ NAME VALUE" line into the header; an error message when it is malformed.
std::string ParseHeaderLine(const std::vector<std::string>& w, RecordingHeader& header) {
  // The word count is tested before the name, so even a name not handled below must bring exactly
  // one value.
  if (w.size() != 2) return "a recording line needs a name and one value";
  const std::string& name = w[0];
  const std::string& value = w[1];
  if (name == "seed") {
    uint64_t seed = 0;
    if (!ParseInteger(value, seed)) return "#@ seed needs a non-negative integer, got '" + value + "'";
    header.seed = seed;
  } else if (name == "window") {
    // "540x960" is cut at index 3 into "540" and "960". A second "x" stays in the height part,
    // which is then no whole number and is refused.
    const size_t x = value.find('x');
    int width = 0, height = 0;
    if (x == std::string::npos || !ParseInteger(value.substr(0, x), width) ||
        !ParseInteger(value.substr(x + 1), height) || width <= 0 || height <= 0 || width > 16384 ||
        height > 16384) {
      return "#@ window needs WIDTHxHEIGHT, got '" + value + "'";
    }
    header.width = width;
    header.height = height;
  } else if (name == "settings") {
    // The value cannot be empty here, since it came out of Words. Capital hex digits are refused.
    if (value.size() > 64 || value.find_first_not_of("0123456789abcdef") != std::string::npos) {
      return "#@ settings needs a hexadecimal digest, got '" + value + "'";
    }
    header.settingsDigest = value;
  } else if (name == "clock") {
    int64_t ms = 0;
    if (!ParseInteger(value, ms) || ms < 0) return "#@ clock needs milliseconds since 1970, got '" + value + "'";
    header.clockStartMs = ms;
  } else if (name == "frames") {
    int64_t frames = 0;
    if (!ParseInteger(value, frames) || frames < 0) return "#@ frames needs a frame count, got '" + value + "'";
    header.frames = frames;
  }
  // Other names are left for later versions of the recorder.
  return {};
}

// The numbers are those of InputEvent::button; -1 marks an unknown name, which the caller turns
// into a parse error.
int ButtonNumber(const std::string& name) {
  if (name == "left") return 0;
  if (name == "right") return 1;
  if (name == "middle") return 2;
  return -1;
}

}  // namespace

InputScriptParse ParseInputScript(std::string_view text, const std::string& fileName) {
  InputScriptParse result;
  int lineNo = 0;
  size_t start = 0;
  // The bound includes text.size(), so an empty text, or the nothing after a final newline, passes
  // through once as a blank line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNo;
    // This test must come before the cut at "#", which would drop the header line as a comment.
    // Only blanks may stand before the mark: in "1.0 pause #@ seed 3" the rest is an ordinary
    // comment and sets no seed.
    if (const size_t lead = line.find_first_not_of(" \t"); lead != std::string_view::npos &&
                                                           line.substr(lead, 2) == "#@") {
      const std::string message = ParseHeaderLine(Words(line.substr(lead + 2)), result.header);
      if (!message.empty()) {
        result.error = fileName + ":" + std::to_string(lineNo) + ": " + message;
        result.events.clear();
        return result;
      }
      if (end == text.size()) break;
      continue;
    }
    // The cut falls at the first "#" wherever it stands, so an object path in a script cannot
    // contain one.
    if (const size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    const std::vector<std::string> w = Words(line);
    if (w.empty()) {
      if (end == text.size()) break;
      continue;
    }
    // Events already read are dropped, so that a caller never gets half a script along with the
    // error.
    auto fail = [&](const std::string& message) {
      result.error = fileName + ":" + std::to_string(lineNo) + ": " + message;
      result.events.clear();
      return result;
    };
    InputEvent e;
    e.line = lineNo;
    if (!ParseDouble(w[0], e.time) || e.time < 0.0) return fail("expected a time in seconds, got '" + w[0] + "'");
    if (w.size() < 2) return fail("expected an event after the time");
    const std::string& verb = w[1];
    // X Y at `at`, then an optional finger number where `finger` allows one.
    auto coords = [&](size_t at, bool finger = false) {
      double x = 0, y = 0;
      if (w.size() < at + 2 || !ParseDouble(w[at], x) || !ParseDouble(w[at + 1], y)) return false;
      e.position = {static_cast<float>(x), static_cast<float>(y)};
      e.hasPosition = true;
      if (w.size() == at + 2) return true;
      // In "touch down 640 360 2" the coordinates start at word 3 and word 5 is finger 2; without
      // it the finger stays kScriptFinger. Zero is refused because the mouse is finger 0.
      return finger && w.size() == at + 3 && ParseInteger(w[at + 2], e.finger) && e.finger >= 1 &&
             e.finger <= 64;
    };
    if (verb == "press") {
      if (w.size() != 3) return fail("press needs one object path");
      e.kind = InputEvent::Press;
      e.argument = w[2];
    } else if (verb == "touch" && w.size() >= 3 && w[2] == "down") {
      if (!coords(3, true)) return fail("touch down needs X Y (and a finger number)");
      e.kind = InputEvent::TouchDown;
    } else if (verb == "touch" && w.size() >= 3 && w[2] == "move") {
      if (!coords(3, true)) return fail("touch move needs X Y (and a finger number)");
      e.kind = InputEvent::TouchMove;
    } else if (verb == "touch" && w.size() == 3 && w[2] == "up") {
      // The bare form needs its own branch before the general one, where coords would fail for
      // lack of numbers. hasPosition stays false, which tells the player to lift the finger at the
      // pointer's place.
      e.kind = InputEvent::TouchUp;
    } else if (verb == "touch" && w.size() >= 3 && w[2] == "up") {
      if (!coords(3, true)) return fail("touch up takes nothing, or X Y (and a finger number)");
      e.kind = InputEvent::TouchUp;
    } else if (verb == "mouse" && w.size() >= 3 && w[2] == "move") {
      if (!coords(3)) return fail("mouse move needs X Y");
      e.kind = InputEvent::MouseMove;
    } else if (verb == "mouse" && w.size() >= 3 && (w[2] == "down" || w[2] == "up")) {
      // A missing button and a surplus word both give -1 and so share one message.
      e.button = w.size() == 4 ? ButtonNumber(w[3]) : -1;
      if (e.button < 0) return fail("mouse " + w[2] + " needs left, right or middle");
      e.kind = w[2] == "down" ? InputEvent::MouseDown : InputEvent::MouseUp;
    } else if (verb == "scroll") {
      // There is no second verb here, so the numbers start at word 2. The delta travels in
      // `position`.
      if (!coords(2)) return fail("scroll needs DX DY");
      e.kind = InputEvent::Scroll;
    } else if (verb == "key" && w.size() >= 4 && (w[2] == "down" || w[2] == "up")) {
      e.kind = w[2] == "down" ? InputEvent::KeyDown : InputEvent::KeyUp;
      // Names of more than one word ("left shift") keep one space between their words.
      for (size_t i = 3; i < w.size(); ++i) e.argument += (i > 3 ? " " : "") + w[i];
      // Lower case makes "Space" and "space" the same key. The unsigned char parameter matters, as
      // tolower is undefined for negative values.
      std::transform(e.argument.begin(), e.argument.end(), e.argument.begin(),
                     [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
      // Checking the name now reports a misspelt key with its line before anything runs, not in
      // the middle of a replay.
      if (!engine::Input::IsKeyName(e.argument)) return fail("unknown key '" + e.argument + "'");
    } else if (verb == "pause" && w.size() == 2) {
      e.kind = InputEvent::Pause;
    } else if (verb == "resume" && w.size() == 2) {
      e.kind = InputEvent::Resume;
    } else {
      return fail("unknown event '" + std::string(line) + "'");
    }
    result.events.push_back(std::move(e));
    if (end == text.size()) break;
  }
  // Lines may stand in any order of time. Stability keeps events of the same time in file order,
  // so a touch down and up both at 1.0 do not swap.
  std::stable_sort(result.events.begin(), result.events.end(),
                   [](const InputEvent& a, const InputEvent& b) { return a.time < b.time; });
  return result;
}

// Called with the engine's clock, it plays whatever has fallen due since the last call. The
// microsecond added to the time lets an event through when the clock is only a rounding error
// short of it.
void InputScriptPlayer::PollEvents(engine::Engine& engine) {
  // Events due by the end of the last frame take effect in this one. The script's
  // clock goes on while the game is paused, so that its resume comes.
  const double now = engine.time().realtimeSinceStartup() + 1e-6;
  engine::Input& input = engine.input();
  // Scripts measure y from the top edge while the injected position counts from the bottom: on a
  // screen 960 high, a script's 360 becomes 600. The height is read at each call, so a changed
  // screen size is followed.
  const float height = static_cast<float>(engine.screen().height);
  // Several events may fall due in one frame, and all of them are applied in order. The index
  // moves on before the event is handled, so none is played twice.
  while (next_ < events_.size() && events_[next_].time <= now) {
    const InputEvent& e = events_[next_++];
    const engine::Vec2 pos{e.position.x, height - e.position.y};
    switch (e.kind) {
      case InputEvent::Press:
        // A press that finds nothing, or a player without a press function, only logs a warning;
        // the rest of the script goes on.
        if (!press_ || !press_(engine, e.argument)) {
          engine::EngineLog::Warning("input script line " + std::to_string(e.line) + ": nothing to press at '" +
                                     e.argument + "'");
        }
        break;
      case InputEvent::TouchDown:
        // The pointer goes along with the touch, because a later touch up without a place ends at
        // the pointer's position.
        input.InjectPointer(pos);
        input.InjectTouch(e.finger, engine::TouchPhase::Began, pos);
        break;
      case InputEvent::TouchMove:
        input.InjectPointer(pos);
        input.InjectTouch(e.finger, engine::TouchPhase::Moved, pos);
        break;
      case InputEvent::TouchUp:
        input.InjectTouch(e.finger, engine::TouchPhase::Ended, e.hasPosition ? pos : input.mousePosition());
        break;
      case InputEvent::MouseMove: input.InjectPointer(pos); break;
      case InputEvent::MouseDown: input.InjectMouseButton(e.button, true); break;
      case InputEvent::MouseUp: input.InjectMouseButton(e.button, false); break;
      // The raw delta is passed, not `pos`: turning it over by the screen height would make a
      // scroll of -1 into 961 on a screen 960 high.
      case InputEvent::Scroll: input.InjectScroll(e.position); break;
      case InputEvent::KeyDown: input.InjectKey(e.argument, true); break;
      case InputEvent::KeyUp: input.InjectKey(e.argument, false); break;
      case InputEvent::Pause: engine.SetApplicationPaused(true); break;
      case InputEvent::Resume: engine.SetApplicationPaused(false); break;
    }
  }
}

}  // namespace rampline::cli
