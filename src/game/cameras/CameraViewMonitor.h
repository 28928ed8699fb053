#pragma once
// Counts the frames in which the level camera does not see the car (it sits inside
// a drawn solid, or one covers the car's centre), over the whole run and per scene,
// and keeps the first stretches of such frames with what blocked the view. The
// state dump reports it; the check runs after every late callback, so it sees the
// camera where the frame draws it.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/EngineSystem.h"
#include "game/cameras/CameraViewCheck.h"

namespace rampline::game {

class CameraViewMonitor final : public engine::EngineSystem {
 public:
  // Consecutive blocked frames by the same solid.
  struct Stretch {
    std::string scene;
    int64_t firstFrame = 0;
    int64_t lastFrame = 0;
    CameraViewBlock block;
  };
  static constexpr size_t kStretchesKept = 40;

  // The monitor installed on `engine`, or null.
  static CameraViewMonitor* Of(engine::Engine& engine);

  void LateFrame(engine::Engine& engine) override;

  int64_t checkedFrames() const { return checkedFrames_; }
  int64_t blockedFrames() const { return blockedFrames_; }
  const std::map<std::string, int64_t>& blockedByScene() const { return blockedByScene_; }
  const std::vector<Stretch>& stretches() const { return stretches_; }

 private:
  MeshBoundsCache cache_;
  int64_t checkedFrames_ = 0;
  int64_t blockedFrames_ = 0;
  std::map<std::string, int64_t> blockedByScene_;
  std::vector<Stretch> stretches_;
};

// True when someone looks at the level's view: a renderer draws pictures, or the
// monitor counts. Only then is scenery kept out of the camera's way.
bool CameraViewWatched(engine::Engine& engine);

// Adds the monitor to the engine (once).
CameraViewMonitor& InstallCameraViewMonitor(engine::Engine& engine);

}  // namespace rampline::game
