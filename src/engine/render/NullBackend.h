#pragma once
// The headless backend: no GL at all. It walks the same cameras and renderers as
// the GL backend would (so the counts of a headless frame are the real ones) but
// draws nothing and has no pixels.
#include "engine/render/RenderBackend.h"

namespace rampline::engine::render {

class NullBackend final : public RenderBackend {
 public:
  void DrawFrame(Engine& engine, const RenderSettings& settings) override;
  bool ReadFrame(int&, int&, std::vector<uint8_t>&) override { return false; }
  std::string description() const override { return "null renderer"; }
};

}  // namespace rampline::engine::render
