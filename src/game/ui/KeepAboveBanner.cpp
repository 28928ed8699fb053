/*
 * Lifts the element by the banner's height, converted from pixels to canvas units. The Y
 * remembered on the first frame stays the base, so each new offset replaces the last instead of
 * adding to it. Nothing moves until that base has been read.
 */
#include "game/ui/KeepAboveBanner.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "platform/BannerArea.h"

namespace rampline::game {
namespace {

// The root canvas's scale from canvas units to pixels, 1 without one.
float CanvasScale(engine::SceneObject& object) {
  float scale = 1.f;
  // Climbs to the top without stopping early, so the outermost root canvas decides the scale.
  for (engine::SceneObject* o = &object; o; o = o->parent()) {
    if (auto* canvas = o->GetComponent<engine::ui::Canvas>(); canvas && canvas->isRootCanvas()) {
      scale = canvas->scaleFactor();
    }
  }
  // The lower limit keeps the division in OnLateFrame away from zero.
  return std::max(scale, 0.01f);
}

}  // namespace

void KeepAboveBanner::OnFirstFrame() {
  if (auto* rect = sceneObject().GetComponent<engine::ui::RectTransform>()) {
    authoredY_ = rect->anchoredPosition.y;
    started_ = true;
  }
}

void KeepAboveBanner::OnLateFrame() {
  if (!started_) return;
  auto* rect = sceneObject().GetComponent<engine::ui::RectTransform>();
  if (!rect) return;
  // 150 pixels at a canvas scale of 1.5 give 100 canvas units.
  const float offset = platform::BannerTopPixels(engine()) / CanvasScale(sceneObject());
  // Skips writes for changes under a hundredth of a unit; with no banner at the start, the
  // authored position is never touched.
  if (std::abs(offset - appliedOffset_) < 0.01f) return;
  appliedOffset_ = offset;
  rect->anchoredPosition.y = authoredY_ + offset;
}

}  // namespace rampline::game
