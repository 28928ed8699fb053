#pragma once
// Places the active children of its object in a grid of equal cells, row by row
// from the top-left, before each frame's UI input and drawing. A fixed column
// count, or as many columns as fit the rectangle when it is 0; the whole grid is
// centred horizontally when `centre` is set.
#include "engine/Component.h"
#include "engine/Math.h"

namespace rampline::engine::ui {

class GridLayout : public Component {
 public:
  Vec2 cellSize{100.f, 100.f};
  Vec2 spacing{0.f, 0.f};
  float paddingLeft = 0.f, paddingTop = 0.f;
  int columns = 0;
  bool centre = false;

  void Arrange();
  void OnLateFrame() override { Arrange(); }
};

}  // namespace rampline::engine::ui
