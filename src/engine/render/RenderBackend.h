#pragma once
// What draws a frame: the GL backend, or the null backend of headless runs.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/RenderQuality.h"

namespace rampline::engine {
class Engine;
}

namespace rampline::engine::render {

struct RenderSettings;

// Counts of the last frame, for tests and the benchmark.
struct FrameStats {
  int cameras = 0;
  int meshesDrawn = 0;  // per camera; the GL backend counts those not culled
  int particlesDrawn = 0;
  int uiBatches = 0;
  // GL only: outside a camera's view (per camera) or the shadow volume, and draw calls.
  int meshesCulled = 0;
  int shadowCastersCulled = 0;
  int drawCalls = 0;
  int uiUploads = 0;  // 1 when the UI's geometry changed and went to the GPU again
  double uiMilliseconds = 0;  // GL only: building, uploading and drawing the UI
};

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void DrawFrame(Engine& engine, const RenderSettings& settings) = 0;
  // The last frame's pixels (RGBA8, rows bottom-up); false when there are none.
  virtual bool ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba) = 0;
  // Blocks until the GPU has finished every command given so far (timing, tests).
  virtual void WaitIdle() {}
  // Frees GPU objects while the context still exists.
  virtual void Release() {}
  virtual std::string description() const = 0;
  const FrameStats& stats() const { return stats_; }
  // How the next frames are drawn (RenderQuality.h); a backend that cannot vary ignores it.
  void SetQuality(const RenderQuality& quality) { quality_ = quality; }
  const RenderQuality& quality() const { return quality_; }

 protected:
  FrameStats stats_;
  RenderQuality quality_;
};

}  // namespace rampline::engine::render
