#pragma once
// What draws a frame: the GL backend, or the null backend of headless runs.
#include <cstdint>
#include <string>
#include <vector>

namespace rampline::engine {
class Engine;
}

namespace rampline::engine::render {

struct RenderSettings;

// Counts of the last frame, for tests and the benchmark.
struct FrameStats {
  int cameras = 0;
  int meshesDrawn = 0;
  int particlesDrawn = 0;
  int uiBatches = 0;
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

 protected:
  FrameStats stats_;
};

}  // namespace rampline::engine::render
