#include "engine/Input.h"

#include <algorithm>
#include <cmath>

namespace rampline::engine {
namespace {

// Axis easing per second, toward the pressed direction and back to rest.
constexpr float kAxisSensitivity = 3.f;
constexpr float kAxisGravity = 3.f;
// Pointer pixels per unit of "Mouse X" / "Mouse Y".
constexpr float kMouseAxisScale = 0.1f;
// The pointer as a finger; touch-screen fingers are numbered from 1.
constexpr int kMouseFingerId = 0;

bool Contains(const std::map<std::string, bool, std::less<>>& m, std::string_view key) {
  auto it = m.find(key);
  // Released keys stay in the map with the value false, so finding the entry is not enough.
  return it != m.end() && it->second;
}

// Guards the three-element button arrays: queries for another index answer false, and BeginFrame
// drops such events.
bool ValidButton(int b) { return b >= 0 && b < 3; }

}  // namespace

bool Input::GetKey(std::string_view key) const { return Contains(keys_, key); }
bool Input::GetKeyDown(std::string_view key) const { return Contains(keysDown_, key); }
bool Input::GetKeyUp(std::string_view key) const { return Contains(keysUp_, key); }
bool Input::IsKeyName(std::string_view key) {
  if (key.size() == 1) return (key[0] >= 'a' && key[0] <= 'z') || (key[0] >= '0' && key[0] <= '9');
  for (std::string_view name :
       {"left", "right", "up", "down", "space", "escape", "return", "backspace", "tab",
        "left shift", "right shift", "f1", "f2", "f3", "f11", "f12"}) {
    if (key == name) return true;
  }
  return false;
}

bool Input::AnyKeyDown() const {
  // Mouse buttons count as keys here; a touch injected through InjectTouch does not.
  return std::any_of(keysDown_.begin(), keysDown_.end(), [](const auto& e) { return e.second; }) ||
         buttonsDown_[0] || buttonsDown_[1] || buttonsDown_[2];
}

bool Input::GetMouseButton(int b) const { return ValidButton(b) && buttons_[b]; }
bool Input::GetMouseButtonDown(int b) const { return ValidButton(b) && buttonsDown_[b]; }
bool Input::GetMouseButtonUp(int b) const { return ValidButton(b) && buttonsUp_[b]; }

float Input::RawAxis(std::string_view axis) const {
  if (axis == "Vertical") {
    // The bools subtract as ints, so opposite keys held together cancel to 0, and holding both
    // "up" and "w" still gives 1.
    return static_cast<float>((GetKey("up") || GetKey("w")) - (GetKey("down") || GetKey("s")));
  }
  if (axis == "Horizontal") {
    return static_cast<float>((GetKey("right") || GetKey("d")) - (GetKey("left") || GetKey("a")));
  }
  return 0.f;
}

float Input::GetAxisRaw(std::string_view axis) const {
  // Pointer axes are not limited to -1..1: a move of 30 pixels in one frame reads as about 3.
  if (axis == "Mouse X") return mouseDelta_.x * kMouseAxisScale;
  if (axis == "Mouse Y") return mouseDelta_.y * kMouseAxisScale;
  if (axis == "Mouse ScrollWheel") return scrollDelta_.y;
  return RawAxis(axis);
}

float Input::GetAxis(std::string_view axis) const {
  if (axis == "Vertical") return vertical_.value;
  if (axis == "Horizontal") return horizontal_.value;
  // Only the two key axes are eased; pointer and wheel axes pass through as they are.
  return GetAxisRaw(axis);
}

void Input::InjectKey(std::string_view key, bool down) {
  Pending p;
  p.kind = Pending::Key;
  p.key = std::string(key);
  p.down = down;
  Queue(std::move(p));
}

void Input::InjectMouseButton(int button, bool down) {
  Pending p;
  p.kind = Pending::Button;
  p.index = button;
  p.down = down;
  Queue(std::move(p));
}

void Input::InjectPointer(Vec2 position) {
  Pending p;
  p.kind = Pending::Pointer;
  p.position = position;
  Queue(std::move(p));
}

void Input::InjectScroll(Vec2 delta) {
  Pending p;
  p.kind = Pending::Scroll;
  p.position = delta;
  Queue(std::move(p));
}

void Input::InjectTouch(int fingerId, TouchPhase phase, Vec2 position) {
  Pending p;
  p.kind = Pending::TouchEvent;
  p.index = fingerId;
  p.phase = phase;
  p.position = position;
  Queue(std::move(p));
}

void Input::Queue(Pending p) {
  if (observer_ && !releasing_) observer_(p);
  pending_.push_back(std::move(p));
}

void Input::ReleaseAll() {
  releasing_ = true;
  for (auto& [key, down] : keys_) {
    if (down) InjectKey(key, false);
  }
  for (int b = 0; b < 3; ++b) {
    if (buttons_[b]) InjectMouseButton(b, false);
  }
  for (const Touch& t : touches_) {
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) {
      InjectTouch(t.fingerId, TouchPhase::Canceled, t.position);
    }
  }
  releasing_ = false;
}

void Input::BeginFrame(float unscaledDelta) {
  // Down and up flags last one frame, so they must go before the new events are applied. A press
  // and release queued together set both flags while GetKey reads false.
  keysDown_.clear();
  keysUp_.clear();
  std::fill(std::begin(buttonsDown_), std::end(buttonsDown_), false);
  std::fill(std::begin(buttonsUp_), std::end(buttonsUp_), false);
  scrollDelta_ = {0.f, 0.f};
  // Taken before any event moves the pointer; mouseDelta_ is measured from here.
  lastMousePosition_ = mousePosition_;

  // Fingers that lifted last frame are gone; the rest stand still until they move.
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {0.f, 0.f};
  }

  auto applyTouch = [this](int finger, TouchPhase phase, Vec2 pos) {
    auto it = std::find_if(touches_.begin(), touches_.end(),
                           [finger](const Touch& t) { return t.fingerId == finger; });
    if (phase == TouchPhase::Began) {
      if (it == touches_.end()) {
        touches_.push_back(Touch{finger, pos, {0.f, 0.f}, TouchPhase::Began});
      } else {
        it->position = pos;
      }
      return;
    }
    if (it == touches_.end()) return;  // a move or lift of a finger we never saw go down
    // Adds up over the frame: moves from x 10 to 13 and then to 18 give 3 + 5 = 8, the whole
    // distance since the last frame.
    it->deltaPosition += pos - it->position;
    it->position = pos;
    // A finger that went down this frame keeps its Began phase until it lifts.
    if (phase == TouchPhase::Moved) {
      if (it->phase != TouchPhase::Began) it->phase = TouchPhase::Moved;
    } else {
      it->phase = phase;
    }
  };

  for (const Pending& p : pending_) {
    switch (p.kind) {
      case Pending::Key: {
        // Comparing with the previous state keeps repeated press events for a held key from
        // raising the down flag again.
        const bool was = Contains(keys_, p.key);
        keys_[p.key] = p.down;
        if (p.down && !was) keysDown_[p.key] = true;
        if (!p.down && was) keysUp_[p.key] = true;
        break;
      }
      case Pending::Button: {
        if (!ValidButton(p.index)) break;
        const bool was = buttons_[p.index];
        buttons_[p.index] = p.down;
        if (p.down && !was) buttonsDown_[p.index] = true;
        if (!p.down && was) buttonsUp_[p.index] = true;
        // Only a real change of the button starts or ends finger 0. The touch lands at the pointer
        // position known so far, so a backend should inject the pointer before the button.
        if (p.index == 0 && mouseAsTouch_ && p.down != was) {
          applyTouch(kMouseFingerId, p.down ? TouchPhase::Began : TouchPhase::Ended, mousePosition_);
        }
        break;
      }
      case Pending::Pointer:
        mousePosition_ = p.position;
        // Pointer motion is a finger move only while the left button is held; hovering creates no
        // touch.
        if (buttons_[0] && mouseAsTouch_) applyTouch(kMouseFingerId, TouchPhase::Moved, p.position);
        break;
      case Pending::Scroll:
        scrollDelta_ += p.position;
        break;
      case Pending::TouchEvent:
        applyTouch(p.index, p.phase, p.position);
        // A touch also moves the pointer, as on a phone browser.
        mousePosition_ = p.position;
        break;
    }
  }
  pending_.clear();
  // Net motion over all events of the frame, so a pointer that moves away and comes back reads as
  // zero.
  mouseDelta_ = mousePosition_ - lastMousePosition_;

  // With a delta of 0.1 s the step is 0.3. An axis at 0.6 whose opposite key is pressed drops to 0
  // and then moves to -0.3 in the same frame; from rest, full deflection takes a third of a
  // second.
  auto ease = [unscaledDelta](AxisState& axis, float raw) {
    if (raw != 0.f && axis.value * raw < 0.f) axis.value = 0.f;  // reversal snaps through zero
    const float rate = raw != 0.f ? kAxisSensitivity : kAxisGravity;
    axis.value = MoveTowards(axis.value, raw, rate * unscaledDelta);
  };
  ease(vertical_, RawAxis("Vertical"));
  ease(horizontal_, RawAxis("Horizontal"));
}

}  // namespace rampline::engine
