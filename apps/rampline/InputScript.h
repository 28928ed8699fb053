#pragma once
// Timed input for automated runs, one event a line, times in real seconds since
// start (time paused included); "#" starts a comment:
//   0.5 press Canvas/Menu/StartButton     (a tap on a UI object, by path)
//   1.0 touch down 640 360                (pixels from the top-left corner)
//   1.2 touch move 700 360
//   4.0 touch up
//   6.0 key down space
//   6.5 key up space
//   8.0 pause                             (the application goes to the background)
//   9.0 resume
// A recorded session (--record) also uses these, finer grained:
//   2.0 touch down 640 360 2              (a finger by number; touch up may name its place)
//   2.1 mouse move 320 200                (the pointer, pixels from the top-left corner)
//   2.2 mouse down left                   (left, right or middle; up likewise)
//   2.3 scroll 0 -1
// and opens with "#@" lines, comments to anything else, that say how it was made:
//   #@ seed 3        #@ window 540x960        #@ settings 0123abcd...
//   #@ clock 1798000000000 (the wall clock at start, ms)   #@ frames 1234 (at the end)
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineSystem.h"
#include "engine/Math.h"

namespace rampline::cli {

struct InputEvent {
  enum Kind {
    Press, TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Pause, Resume,
    MouseMove, MouseDown, MouseUp, Scroll
  };
  // The finger of the short touch forms; the mouse is finger 0.
  static constexpr int kScriptFinger = 1;
  double time = 0.0;
  Kind kind = Press;
  std::string argument;  // path or key name
  engine::Vec2 position{0.f, 0.f};  // pixels from the top-left; a scroll's delta
  bool hasPosition = false;         // touch up: whether it names its place
  int finger = kScriptFinger;
  int button = 0;  // mouse down/up: 0 left, 1 right, 2 middle
  int line = 0;
};

// How a recorded session was made, from its "#@" lines.
struct RecordingHeader {
  std::optional<uint64_t> seed;
  std::optional<int> width, height;
  std::string settingsDigest;           // empty: not given
  std::optional<int64_t> clockStartMs;  // the wall clock at the first frame
  std::optional<int64_t> frames;        // how many frames the session ran
  bool recorded() const { return seed || width || !settingsDigest.empty() || clockStartMs || frames; }
};

struct InputScriptParse {
  std::vector<InputEvent> events;  // sorted by time, stable
  RecordingHeader header;
  std::string error;  // "FILE:LINE: message"; empty when good
};

InputScriptParse ParseInputScript(std::string_view text, const std::string& fileName);

// Feeds the events to the engine as their time comes. `press` performs a tap on
// a UI object by path and answers whether the object was there to press.
class InputScriptPlayer final : public engine::EngineSystem {
 public:
  using PressFn = std::function<bool(engine::Engine&, const std::string& path)>;
  InputScriptPlayer(std::vector<InputEvent> events, PressFn press)
      : events_(std::move(events)), press_(std::move(press)) {}
  void PollEvents(engine::Engine& engine) override;
  bool finished() const { return next_ >= events_.size(); }

 private:
  std::vector<InputEvent> events_;
  PressFn press_;
  size_t next_ = 0;
};

}  // namespace rampline::cli
