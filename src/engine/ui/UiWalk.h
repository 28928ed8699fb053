#pragma once
// Visits every active element of every active root canvas in drawing order
// (canvas sortingOrder, then hierarchy order; parents before children), with its
// frame and the clip box inherited from RectMasks above it.
#include <functional>
#include <optional>

#include "engine/ui/RectTransform.h"
#include "engine/ui/UiRect.h"

namespace rampline::engine {
class Engine;
}

namespace rampline::engine::ui {

struct UiVisit {
  SceneObject& object;
  const UiFrame& frame;
  const std::optional<PixelRect>& clip;
  float alpha;          // product of the CanvasGroup alphas above and on the object
  bool blocksRaycasts;  // false when a CanvasGroup above lets touches through
};

void WalkUi(Engine& engine, const std::function<void(const UiVisit&)>& visit);

}  // namespace rampline::engine::ui
