#pragma once
// A root of UI drawn over the 3D scene. Canvases draw in sortingOrder (higher on
// top), then in hierarchy order; inside one canvas, parents before children and
// children in sibling order. A Canvas below another canvas is part of that one.
#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace rampline::engine::ui {

class Canvas : public Component {
 public:
  enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

  int sortingOrder = 0;
  // Every mode is drawn as a screen-space overlay.
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;

  // The factor from canvas units to screen pixels (from the CanvasScaler when present).
  float scaleFactor() const;
  // Whether no ancestor object carries a Canvas.
  bool isRootCanvas() const;
};

// Fades and locks a whole subtree: alpha multiplies every graphic below it;
// interactable off disables the buttons below it; blocksRaycasts off lets
// touches pass through its graphics. Nested groups multiply.
class CanvasGroup : public Component {
 public:
  float alpha = 1.f;
  bool interactable = true;
  bool blocksRaycasts = true;
};

// Sizes a canvas for the screen it runs on.
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };

  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1.f;  // ConstantPixelSize
  Vec2 referenceResolution{800.f, 600.f};
  float matchWidthOrHeight = 0.f;  // 0: follow the width, 1: the height, between: blend (log scale)

  float ComputeScaleFactor(int screenWidth, int screenHeight) const;
};

}  // namespace rampline::engine::ui

namespace rampline::engine {
template <>
struct EnumNames<ui::Canvas::RenderMode> {
  static constexpr std::array<std::pair<const char*, ui::Canvas::RenderMode>, 3> kNames{{
      {"ScreenSpaceOverlay", ui::Canvas::RenderMode::ScreenSpaceOverlay},
      {"ScreenSpaceCamera", ui::Canvas::RenderMode::ScreenSpaceCamera},
      {"WorldSpace", ui::Canvas::RenderMode::WorldSpace},
  }};
};
template <>
struct EnumNames<ui::CanvasScaler::ScaleMode> {
  static constexpr std::array<std::pair<const char*, ui::CanvasScaler::ScaleMode>, 2> kNames{{
      {"ConstantPixelSize", ui::CanvasScaler::ScaleMode::ConstantPixelSize},
      {"ScaleWithScreenSize", ui::CanvasScaler::ScaleMode::ScaleWithScreenSize},
  }};
};
}  // namespace rampline::engine
