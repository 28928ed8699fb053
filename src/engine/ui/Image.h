#pragma once
// Draws a sprite (or plain colour without one) over its rectangle: simple,
// nine-sliced by the sprite's border, or partly filled (horizontal, vertical or
// radial bars driven by fillAmount).
#include <memory>

#include "engine/FieldCodec.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"

namespace rampline::engine::ui {

class Image : public Graphic {
 public:
  enum class Type { Simple = 0, Sliced = 1, Filled = 3 };
  enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };

  std::shared_ptr<Sprite> sprite;
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  // Horizontal: 0 left, 1 right; Vertical: 0 bottom, 1 top; Radial360: 0 bottom,
  // 1 right, 2 top, 3 left (where the sweep starts).
  int fillOrigin = 0;
  float fillAmount = 1.f;
  bool fillClockwise = true;
  bool preserveAspect = false;

  // Sizes the rectangle to the sprite's pixel size (in canvas units).
  void SetNativeSize();

  void Populate(UiMeshBuilder& out, const UiFrame& frame) override;
};

}  // namespace rampline::engine::ui

namespace rampline::engine {
template <>
struct EnumNames<ui::Image::Type> {
  static constexpr std::array<std::pair<const char*, ui::Image::Type>, 3> kNames{{
      {"Simple", ui::Image::Type::Simple},
      {"Sliced", ui::Image::Type::Sliced},
      {"Filled", ui::Image::Type::Filled},
  }};
};
template <>
struct EnumNames<ui::Image::FillMethod> {
  static constexpr std::array<std::pair<const char*, ui::Image::FillMethod>, 3> kNames{{
      {"Horizontal", ui::Image::FillMethod::Horizontal},
      {"Vertical", ui::Image::FillMethod::Vertical},
      {"Radial360", ui::Image::FillMethod::Radial360},
  }};
};
}  // namespace rampline::engine
