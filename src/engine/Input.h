#pragma once
// The input model game code reads: touches with phases, keys, mouse buttons,
// pointer position, scroll, and the named axes. Window backends, input scripts
// and tests inject events; they take effect at the start of the next frame.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"

namespace rampline::engine {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position{0.f, 0.f};  // pixels, origin bottom-left
  Vec2 deltaPosition{0.f, 0.f};
  TouchPhase phase = TouchPhase::Began;
};

class Input {
 public:
  // Key names: lower-case words ("left", "right", "up", "down", "w", "a", "s",
  // "d", "space", "return", "escape", "f11", single letters and digits).
  bool GetKey(std::string_view key) const;
  bool GetKeyDown(std::string_view key) const;
  bool GetKeyUp(std::string_view key) const;
  bool AnyKeyDown() const;
  // Whether a key of that name exists (the names above, and the two shift keys).
  static bool IsKeyName(std::string_view key);

  // Button 0 is the left button.
  bool GetMouseButton(int button) const;
  bool GetMouseButtonDown(int button) const;
  bool GetMouseButtonUp(int button) const;
  Vec2 mousePosition() const { return mousePosition_; }
  Vec2 mouseScrollDelta() const { return scrollDelta_; }

  int touchCount() const { return static_cast<int>(touches_.size()); }
  const Touch& GetTouch(int index) const { return touches_.at(static_cast<size_t>(index)); }
  const std::vector<Touch>& touches() const { return touches_; }

  // "Vertical" (up/down, w/s), "Horizontal" (right/left, d/a), "Mouse X",
  // "Mouse Y" (pointer motion this frame, scaled), "Mouse ScrollWheel".
  // GetAxis eases toward the pressed direction; GetAxisRaw is -1, 0 or 1.
  float GetAxis(std::string_view axis) const;
  float GetAxisRaw(std::string_view axis) const;

  // Injection.
  void InjectKey(std::string_view key, bool down);
  void InjectMouseButton(int button, bool down);
  void InjectPointer(Vec2 position);
  void InjectScroll(Vec2 delta);
  void InjectTouch(int fingerId, TouchPhase phase, Vec2 position);
  // The left button doubles as finger 0 unless a backend turns it off.
  void SetMouseAsTouch(bool on) { mouseAsTouch_ = on; }
  void ReleaseAll();  // focus loss: every key, button and finger lifts

  // Whether the pointer's cursor shows; a window backend applies it each frame.
  void SetCursorVisible(bool visible) { cursorVisible_ = visible; }
  bool cursorVisible() const { return cursorVisible_; }

  // Engine side: apply the events injected since the last frame.
  void BeginFrame(float unscaledDelta);

  // One injected event, as a session recorder sees it: `key` for keys, `index` the
  // button or finger, `position` the pointer, touch or scroll delta.
  struct Pending {
    enum Kind { Key, Button, Pointer, Scroll, TouchEvent } kind = Key;
    std::string key;
    int index = 0;
    bool down = false;
    Vec2 position{0.f, 0.f};
    TouchPhase phase = TouchPhase::Began;
  };
  // Called for every event injected from outside; the releases that focus loss makes
  // by itself are not, since replaying the pause makes them again.
  void SetInjectionObserver(std::function<void(const Pending&)> observer) { observer_ = std::move(observer); }

 private:
  void Queue(Pending p);
  struct AxisState {
    float value = 0.f;
  };
  float RawAxis(std::string_view axis) const;

  std::vector<Pending> pending_;
  std::map<std::string, bool, std::less<>> keys_;
  std::map<std::string, bool, std::less<>> keysDown_;
  std::map<std::string, bool, std::less<>> keysUp_;
  bool cursorVisible_ = true;
  bool buttons_[3] = {false, false, false};
  bool buttonsDown_[3] = {false, false, false};
  bool buttonsUp_[3] = {false, false, false};
  Vec2 mousePosition_{0.f, 0.f};
  Vec2 lastMousePosition_{0.f, 0.f};
  Vec2 mouseDelta_{0.f, 0.f};
  Vec2 scrollDelta_{0.f, 0.f};
  std::vector<Touch> touches_;
  AxisState vertical_, horizontal_;
  bool mouseAsTouch_ = true;
  std::function<void(const Pending&)> observer_;
  bool releasing_ = false;
};

}  // namespace rampline::engine
