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
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineSystem.h"
#include "engine/Math.h"

namespace rampline::cli {

struct InputEvent {
  enum Kind { Press, TouchDown, TouchMove, TouchUp, KeyDown, KeyUp, Pause, Resume };
  double time = 0.0;
  Kind kind = Press;
  std::string argument;  // path or key name
  engine::Vec2 position{0.f, 0.f};
  int line = 0;
};

struct InputScriptParse {
  std::vector<InputEvent> events;  // sorted by time, stable
  std::string error;               // "FILE:LINE: message"; empty when good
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
