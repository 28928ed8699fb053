#pragma once
// What a component implements to hear pointer presses on its UI element. The UI
// system finds the element under a touch (the topmost graphic that takes hits),
// then the nearest object upwards whose components implement this interface.
#include "engine/Math.h"

namespace rampline::engine::ui {

struct PointerEvent {
  int fingerId = 0;
  Vec2 position{0.f, 0.f};  // screen pixels, origin bottom-left
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const PointerEvent& /*event*/) {}
  virtual void OnPointerUp(const PointerEvent& /*event*/) {}
  // Released over the same element it was pressed on.
  virtual void OnPointerClick(const PointerEvent& /*event*/) {}
};

}  // namespace rampline::engine::ui
