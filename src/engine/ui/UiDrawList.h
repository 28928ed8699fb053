#pragma once
// The flattened picture of every active canvas for one frame: textured,
// coloured triangles in screen pixels, grouped into batches by texture and
// clip rectangle. The renderer draws it after the 3D scene; headless runs
// build it only when asked.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"

namespace rampline::engine {
class Engine;
}

namespace rampline::engine::ui {

struct UiVertex {
  Vec2 position;  // pixels, origin at the bottom-left of the screen
  Vec2 uv;        // 0..1, v = 0 at the bottom row of the texture
  Color color;    // multiplied with the texture sample (straight alpha)
};

struct UiBatch {
  std::shared_ptr<const Texture> texture;  // null: plain white
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
  bool clip = false;  // when set, draw only inside the clip rectangle (pixels, bottom-left)
  int clipX = 0, clipY = 0, clipW = 0, clipH = 0;
};

struct UiDrawList {
  std::vector<UiVertex> vertices;
  std::vector<uint32_t> indices;  // triangles, three per face, into `vertices`
  std::vector<UiBatch> batches;   // in drawing order, back to front

  bool empty() const { return batches.empty(); }
  void Clear() {
    vertices.clear();
    indices.clear();
    batches.clear();
  }
};

// Collects every active canvas of the engine in drawing order (canvas sorting
// order, then hierarchy order inside a canvas). Lays the canvases out first.
UiDrawList BuildDrawList(Engine& engine);

}  // namespace rampline::engine::ui
