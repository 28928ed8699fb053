/*
 * Walks the canvases recursively and hands each active object to a callback with its inherited
 * state. WalkUi sorts the root canvases and starts each with no clip, alpha 1 and blocksRaycasts
 * true; Visit narrows these on the way down. The frame and clip references in UiVisit point to
 * locals of the walk, so a callback must not keep them.
 */
#include "engine/ui/UiWalk.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/SafeArea.h"

namespace rampline::engine::ui {
namespace {

PixelRect ScreenBox(const UiFrame& f) {
  const Rect& r = f.rect;
  const Vec2 local[4] = {
      {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
  for (const Vec2& p : local) {
    const Vec2 s(f.toScreen * Vec4(p, 0.f, 1.f));
    lo = glm::min(lo, s);
    hi = glm::max(hi, s);
  }
  // Rounded outwards to cover partly touched pixels: 10.3 to 20.2 becomes 10 to 21, width 11.
  const int x0 = static_cast<int>(std::floor(lo.x)), y0 = static_cast<int>(std::floor(lo.y));
  const int x1 = static_cast<int>(std::ceil(hi.x)), y1 = static_cast<int>(std::ceil(hi.y));
  return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

// Clip, alpha and blocks are passed by value, so changes made here reach the children but not the
// siblings.
void Visit(SceneObject& object, const UiFrame& frame, std::optional<PixelRect> clip, float alpha,
           bool blocks, const std::function<void(const UiVisit&)>& visit) {
  // Applied before the visit, so a mask also clips graphics on its own object.
  if (const auto* mask = object.GetComponent<RectMask>(); mask && mask->enabled()) {
    const PixelRect box = ScreenBox(frame);
    clip = clip ? clip->Intersect(box) : box;
  }
  if (const auto* group = object.GetComponent<CanvasGroup>(); group && group->enabled()) {
    alpha *= std::clamp(group->alpha, 0.f, 1.f);
    blocks = blocks && group->blocksRaycasts;
  }
  visit(UiVisit{object, frame, clip, alpha, blocks});
  for (const auto& child : object.children()) {
    if (!child->activeInHierarchy()) continue;
    Visit(*child, ChildFrame(*child, frame), clip, alpha, blocks, visit);
  }
}

}  // namespace

void WalkUi(Engine& engine, const std::function<void(const UiVisit&)>& visit) {
  std::vector<Canvas*> canvases;
  for (Canvas* c : engine.ComponentsOfType<Canvas>()) {
    if (c->IsActiveAndEnabled() && c->isRootCanvas()) canvases.push_back(c);
  }
  // Stable, so canvases with equal sortingOrder keep the order ComponentsOfType gave.
  std::stable_sort(canvases.begin(), canvases.end(), [](const Canvas* a, const Canvas* b) {
    return a->sortingOrder < b->sortingOrder;
  });
  const UiFrame screen;
  for (Canvas* c : canvases) {
    SceneObject& root = c->sceneObject();
    Visit(root, ChildFrame(root, screen), std::nullopt, 1.f, true, visit);
  }
}

}  // namespace rampline::engine::ui
