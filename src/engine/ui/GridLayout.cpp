/*
 * Collects the active children that have a RectTransform, settles the column count, then
 * overwrites each one's anchors, size and position from its index, so skipped children leave no
 * hole.
 */
#include "engine/ui/GridLayout.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneObject.h"
#include "engine/ui/RectTransform.h"

namespace rampline::engine::ui {

void GridLayout::Arrange() {
  auto* self = sceneObject().GetComponent<RectTransform>();
  const Rect area = self ? self->rect() : Rect{};
  std::vector<RectTransform*> cells;
  for (const auto& child : sceneObject().children()) {
    if (!child->activeSelf()) continue;
    if (auto* rt = child->GetComponent<RectTransform>()) cells.push_back(rt);
  }
  if (cells.empty()) return;
  int cols = columns;
  if (cols <= 0) {
    const float step = cellSize.x + spacing.x;
    // The last column needs no gap after it, hence the extra spacing: width 320, cells of 100 and
    // gaps of 10 give 330 / 110 = 3 columns.
    cols = step > 0.f ? static_cast<int>(std::floor((area.width - paddingLeft + spacing.x) / step))
                      : 1;
  }
  // At least 1, as the index is divided by it; at most the cell count, so centring ignores empty
  // columns.
  cols = std::clamp(cols, 1, static_cast<int>(cells.size()));
  const float gridWidth =
      static_cast<float>(cols) * cellSize.x + static_cast<float>(cols - 1) * spacing.x;
  const float left = centre ? (area.width - gridWidth) * 0.5f : paddingLeft;
  for (size_t i = 0; i < cells.size(); ++i) {
    const int col = static_cast<int>(i) % cols;
    const int row = static_cast<int>(i) / cols;
    RectTransform* rt = cells[i];
    rt->anchorMin = rt->anchorMax = {0.f, 1.f};
    rt->sizeDelta = cellSize;
    // Cell centres measured from the top-left corner of the rectangle, pivot-corrected.
    const Vec2 centreOfCell{
        left + static_cast<float>(col) * (cellSize.x + spacing.x) + cellSize.x * 0.5f,
        -(paddingTop + static_cast<float>(row) * (cellSize.y + spacing.y) + cellSize.y * 0.5f)};
    rt->anchoredPosition = centreOfCell + (rt->pivot - Vec2(0.5f)) * cellSize;
  }
}

}  // namespace rampline::engine::ui
