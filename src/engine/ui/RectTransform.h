#pragma once
// Placement of a UI element inside its parent's rectangle: anchors (fractions of
// the parent rectangle), pivot (fraction of its own rectangle), anchored position
// (pivot offset from the anchor point) and size delta (size beyond the anchors'
// span). Rotation and scale come from the object's Transform; its local position
// is not used for elements that carry a RectTransform.
#include <array>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/ui/UiRect.h"

namespace rampline::engine::ui {

// Where an element sits on screen: its own rectangle in local units and the
// matrix from those units to screen pixels (origin bottom-left).
struct UiFrame {
  Rect rect;
  Mat4 toScreen{1.f};
  float canvasScale = 1.f;  // scale factor of the canvas the element belongs to
};

class RectTransform : public Component {
 public:
  enum class Axis { Horizontal = 0, Vertical = 1 };

  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.f, 0.f};
  Vec2 sizeDelta{100.f, 100.f};

  // The rectangle in local units, relative to the pivot.
  Rect rect() const;
  float width() const { return rect().width; }
  float height() const { return rect().height; }
  // Sets the size along one axis keeping the anchors (sizeDelta absorbs the change).
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // Screen pixels of the four corners: lower-left, upper-left, upper-right, lower-right.
  std::array<Vec2, 4> GetScreenCorners() const;
  // Whether a screen point (pixels, bottom-left origin) lies inside the rectangle.
  bool ContainsScreenPoint(Vec2 screenPoint) const;

  // Set while a SafeArea component drives the anchors.
  bool drivenBySafeArea = false;
};

// The frame of any object under a canvas (objects without a RectTransform take
// their parent's rectangle and apply their own Transform). Outside a canvas the
// parent of the top object is the whole screen at scale 1.
UiFrame ComputeFrame(const SceneObject& object);
// The frame of a child given its parent's frame.
UiFrame ChildFrame(const SceneObject& child, const UiFrame& parent);
// ComputeFrame(object).canvasScale without working out the rectangles: the scale of the
// nearest root canvas at or above the object, 1 outside any.
float CanvasScaleOf(const SceneObject& object);

}  // namespace rampline::engine::ui
