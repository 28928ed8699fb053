/*
 * Turns the safe area's top inset into a downward shift of the rectangle, checked each frame and
 * applied as a difference from the shift already made.
 */
#include "game/ui/settings/TopUINotchScript.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace rampline::game {

engine::ui::Rect TopUINotchScript::CurrentSafeArea() const {
  const engine::Screen& s = engine().screen();
  const float w = static_cast<float>(s.width), h = static_cast<float>(s.height);
  return {s.safeLeft, s.safeBottom, w - s.safeLeft - s.safeRight, h - s.safeBottom - s.safeTop};
}

void TopUINotchScript::OnFirstFrame() {
  safeSpace = CurrentSafeArea();
  // The area's top edge is the screen height less safeTop, so this yields safeTop in pixels.
  diff = static_cast<float>(engine().screen().height) - safeSpace.max().y;
  ApplyOffset();
}

void TopUINotchScript::OnFrame() {
  const engine::ui::Rect now = CurrentSafeArea();
  if (!(now == safeSpace)) {
    safeSpace = now;
    diff = static_cast<float>(engine().screen().height) - safeSpace.max().y;
  }
  // Also re-applied when only the canvas's scale changed (a resized window): the
  // band stays the same in pixels but not in canvas units.
  ApplyOffset();
}

void TopUINotchScript::ApplyOffset() {
  auto* rect = sceneObject().GetComponent<engine::ui::RectTransform>();
  if (!rect) return;
  const float scale = engine::ui::CanvasScaleOf(sceneObject());
  // A 90-pixel band at scale 1.5 is 60 canvas units; without a positive scale the pixels are used
  // undivided.
  const float wanted = scale > 0.f ? diff / scale : diff;
  if (std::abs(wanted - appliedOffset_) < 1e-4f) return;
  // Only the change is subtracted, or the bar would sink further every frame: going from 60 to 40
  // units raises it by 20.
  rect->anchoredPosition.y -= wanted - appliedOffset_;
  appliedOffset_ = wanted;
}

}  // namespace rampline::game
