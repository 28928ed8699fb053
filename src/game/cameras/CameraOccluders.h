#pragma once
// Keeps scenery out of the level camera's way without moving the camera off its
// framing: a solid that stands between the camera and the car is drawn
// see-through, and one the camera has flown into is not drawn at all, until the
// view has been clear of it for a moment. The orbit camera runs it after every move,
// in runs that someone looks at (a picture is drawn, or the view monitor counts).
#include <unordered_map>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "game/cameras/CameraViewCheck.h"

namespace rampline::engine {
class Engine;
class SceneObject;
}  // namespace rampline::engine

namespace rampline::game {

class CameraOccluders {
 public:
  // Alpha of a solid drawn see-through.
  static constexpr float kSeeThroughAlpha = 0.3f;
  // Frames a solid the camera has flown into stays hidden after it last stood in the
  // way, so that one the lens brushes past does not flicker. A solid drawn see-through
  // over the car is drawn as it was the first frame it no longer covers the car.
  static constexpr int kHoldFrames = 12;
  // A see-through solid fades over the car's picture grown by this share of its size
  // on each side.
  static constexpr float kFadeMargin = 0.25f;

  CameraOccluders() = default;
  CameraOccluders(const CameraOccluders&) = delete;
  CameraOccluders& operator=(const CameraOccluders&) = delete;
  ~CameraOccluders();

  // With the `lens` at `camera`, a solid that fills part of its view from close by is
  // not drawn either.
  void Update(engine::Engine& engine, const engine::Vec3& camera, engine::SceneObject& car,
              const engine::render::Camera* lens = nullptr);
  // Gives every solid its own look back.
  void RestoreAll();

  // How many solids are see-through and hidden now (for tests).
  int seeThroughCount() const;
  int hiddenCount() const;

 private:
  struct Changed {
    engine::Handle<engine::render::MeshRenderer> renderer;
    std::vector<std::shared_ptr<engine::render::Material>> seeThrough;  // made once
    bool hidden = false;
    int clearFrames = 0;
  };
  void Restore(const engine::render::MeshRenderer* key, Changed& c);

  MeshBoundsCache cache_;
  OwnLooks own_;  // the looks of the solids changed now, by renderer
  std::unordered_map<const engine::render::MeshRenderer*, Changed> changed_;
  std::vector<ViewBlocker> blockers_;
};

}  // namespace rampline::game
