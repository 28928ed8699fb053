/*
 * Runs the level's view check in each late frame and turns blocked results into counts and
 * stretches. A blocked frame extends the last stretch or opens a new one; a clear frame stores
 * nothing, and the gap it leaves in the frame numbers ends the stretch.
 */
#include "game/cameras/CameraViewMonitor.h"

#include <memory>

#include "engine/Engine.h"
#include "game/level/GameControllerScript.h"

#ifdef RAMPLINE_GAME_HAS_RENDER
#include "engine/render/Renderer.h"
#endif

namespace rampline::game {

CameraViewMonitor* CameraViewMonitor::Of(engine::Engine& engine) {
  return engine.GetSystem<CameraViewMonitor>();
}

void CameraViewMonitor::LateFrame(engine::Engine& engine) {
  auto* gc = engine.FindObjectOfType<GameControllerScript>();
  // Frames without a car or camera are not counted as checked.
  if (!gc || !gc->_car || !gc->camera) return;
  ++checkedFrames_;
  const CameraViewBlock block = CheckLevelCameraView(engine, cache_);
  if (!block) return;
  ++blockedFrames_;
  const std::string& scene = engine.activeSceneName();
  ++blockedByScene_[scene];
  const int64_t frame = engine.time().frameCount();
  if (!stretches_.empty()) {
    Stretch& last = stretches_.back();
    // Blocked frames 10, 11 and 13 by one solid give two stretches, 10 to 11 and 13 alone.
    if (last.lastFrame + 1 == frame && last.scene == scene && last.block.object == block.object &&
        last.block.kind == block.kind) {
      last.lastFrame = frame;
      return;
    }
  }
  // Once full, new stretches are dropped while the counters keep running.
  if (stretches_.size() < kStretchesKept) stretches_.push_back({scene, frame, frame, block});
}

bool CameraViewWatched(engine::Engine& engine) {
  if (CameraViewMonitor::Of(engine)) return true;
#ifdef RAMPLINE_GAME_HAS_RENDER
  const auto* renderer = engine::render::Renderer::Of(engine);
  return renderer && renderer->mode() != engine::render::RendererMode::Null;
#else
  return false;
#endif
}

CameraViewMonitor& InstallCameraViewMonitor(engine::Engine& engine) {
  if (CameraViewMonitor* existing = CameraViewMonitor::Of(engine)) return *existing;
  return *engine.AddSystem(std::make_unique<CameraViewMonitor>());
}

}  // namespace rampline::game
