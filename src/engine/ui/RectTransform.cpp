/*
 * Works out where each UI object lies: a rectangle in its own units, with the origin at its pivot,
 * and a matrix from there to screen pixels. ComputeFrame recurses up to the topmost object and
 * applies ChildFrame on the way back down; a root canvas starts afresh from the screen. Nothing is
 * cached, so every query walks the parents again and sees the current anchors and screen size.
 */
#include "engine/ui/RectTransform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace rampline::engine::ui {
namespace {

// Scales first, then rotates, then moves; since the local origin is the pivot, both turn and scale
// act about it.
Mat4 LocalMatrix(const Transform& t, Vec2 position) {
  Mat4 m = glm::translate(Mat4(1.f), Vec3(position, 0.f));
  m *= glm::mat4_cast(t.localRotation());
  m = glm::scale(m, t.localScale());
  return m;
}

UiFrame ScreenFrame(Engine& engine) {
  const Screen& screen = engine.screen();
  UiFrame f;
  f.rect = {0.f, 0.f, static_cast<float>(screen.width), static_cast<float>(screen.height)};
  return f;
}

}  // namespace

UiFrame ChildFrame(const SceneObject& child, const UiFrame& parent) {
  if (const auto* canvas = child.GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
    // A root canvas covers the screen whatever its parents or its own anchors say.
    const Screen& screen = child.engine().screen();
    // A screen 1080 pixels wide at factor 2 gives a canvas 540 units wide, which toScreen doubles
    // back to pixels.
    const float k = canvas->scaleFactor();
    UiFrame f;
    f.canvasScale = k;
    f.rect = {0.f, 0.f, static_cast<float>(screen.width) / k,
              static_cast<float>(screen.height) / k};
    f.toScreen = glm::scale(Mat4(1.f), Vec3(k, k, 1.f));
    return f;
  }
  UiFrame f;
  f.canvasScale = parent.canvasScale;
  const auto* rt = child.GetComponent<RectTransform>();
  // Without anchors the object passes on its parent's rectangle, moved by its local x and y, so
  // anchored children below still have a size to stretch against.
  if (!rt) {
    f.rect = parent.rect;
    const Vec3& p = child.transform().localPosition();
    f.toScreen = parent.toScreen * LocalMatrix(child.transform(), Vec2(p.x, p.y));
    return f;
  }
  Vec2 aMin = rt->anchorMin, aMax = rt->anchorMax, delta = rt->sizeDelta,
       pos = rt->anchoredPosition;
  if (rt->drivenBySafeArea) {
    const Screen& s = child.engine().screen();
    const float w = static_cast<float>(s.width > 0 ? s.width : 1);
    const float h = static_cast<float>(s.height > 0 ? s.height : 1);
    // The insets become anchors: 50 pixels each side of 1000 give 0.05 and 0.95. They are
    // fractions of the screen, so they match the safe edges where the parent covers all of it.
    aMin = {s.safeLeft / w, s.safeBottom / h};
    aMax = {1.f - s.safeRight / w, 1.f - s.safeTop / h};
    delta = {0.f, 0.f};
    pos = {0.f, 0.f};
  }
  const Vec2 parentSize = parent.rect.size();
  // A parent 400 wide from x = -200, anchors 0 to 1, delta -20 and pivot 0.5 give size 380, anchor
  // point 0 and a rectangle from -190 to 190.
  const Vec2 size = parentSize * (aMax - aMin) + delta;
  const Vec2 anchorPoint = parent.rect.min() + parentSize * (aMin + (aMax - aMin) * rt->pivot);
  f.rect = {-rt->pivot.x * size.x, -rt->pivot.y * size.y, size.x, size.y};
  f.toScreen = parent.toScreen * LocalMatrix(child.transform(), anchorPoint + pos);
  return f;
}

UiFrame ComputeFrame(const SceneObject& object) {
  const SceneObject* parent = object.parent();
  const UiFrame parentFrame = parent ? ComputeFrame(*parent) : ScreenFrame(object.engine());
  return ChildFrame(object, parentFrame);
}

// A nested canvas is passed over, since only the root sets the scale; outside any canvas the
// factor is 1.
float CanvasScaleOf(const SceneObject& object) {
  for (const SceneObject* o = &object; o; o = o->parent()) {
    if (const auto* canvas = o->GetComponent<Canvas>(); canvas && canvas->isRootCanvas()) {
      return canvas->scaleFactor();
    }
  }
  return 1.f;
}

Rect RectTransform::rect() const { return ComputeFrame(sceneObject()).rect; }

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const int i = static_cast<int>(axis);
  const float current = i == 0 ? rect().width : rect().height;
  // Size is the anchored span plus sizeDelta, so changing the delta by the difference is enough:
  // 380 wide with delta -20, asked for 300, gets delta -100.
  sizeDelta[i] += size - current;
}

std::array<Vec2, 4> RectTransform::GetScreenCorners() const {
  const UiFrame f = ComputeFrame(sceneObject());
  const Rect& r = f.rect;
  // Bottom-left, top-left, top-right, bottom-right in local space; rotation can put them elsewhere
  // on screen.
  const Vec2 local[4] = {
      {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  std::array<Vec2, 4> out;
  for (int i = 0; i < 4; ++i)
    out[static_cast<size_t>(i)] = Vec2(f.toScreen * Vec4(local[i], 0.f, 1.f));
  return out;
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPoint) const {
  const UiFrame f = ComputeFrame(sceneObject());
  // Testing in local space keeps the answer exact for rotated rectangles.
  const Vec4 local = glm::inverse(f.toScreen) * Vec4(screenPoint, 0.f, 1.f);
  return f.rect.Contains(Vec2(local));
}

}  // namespace rampline::engine::ui
