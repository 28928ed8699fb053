#pragma once
// Base of everything a canvas draws (images, raw images, texts): a colour with
// alpha, whether it takes pointer hits, and the tint a Button lays over it.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiMeshBuilder.h"

namespace rampline::engine::ui {

class Graphic : public Component {
 public:
  Color color{1.f, 1.f, 1.f, 1.f};
  bool raycastTarget = true;

  // Multiplied into `color` when drawn; set by Button transitions.
  void SetTint(const Color& tint) { tint_ = tint; }
  const Color& tint() const { return tint_; }
  Color drawnColor() const {
    return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
  }
  RectTransform* rectTransform() const { return sceneObject().GetComponent<RectTransform>(); }

  // Adds this graphic's triangles in its local units, inside `rect`.
  virtual void Populate(UiMeshBuilder& out, const UiFrame& frame) = 0;
  // Called before any graphic is populated in a frame: for work that may replace
  // textures (text glyphs).
  virtual void Prepare(const UiFrame& /*frame*/) {}

 private:
  Color tint_{1.f, 1.f, 1.f, 1.f};
};

}  // namespace rampline::engine::ui
