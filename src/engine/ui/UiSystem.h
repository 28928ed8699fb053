#pragma once
// The UI's part of the main loop: turns the frame's touches into pointer events
// on UI elements (press on touch-down, click on release over the same element),
// front to back, so an element covers whatever is behind it; and hands the back key
// to the topmost panel that answers it (BackKey.h).
#include <map>

#include "engine/EngineSystem.h"
#include "engine/Math.h"
#include "engine/Object.h"

namespace rampline::engine {
class SceneObject;
}

namespace rampline::engine::ui {

class UiSystem : public EngineSystem {
 public:
  void LateFrame(Engine& engine) override;
  void SceneUnloading(Engine& engine, Scene& scene) override;

  // Number of fingers currently holding a UI element down.
  size_t pressedCount() const { return pressed_.size(); }

 private:
  std::map<int, Handle<SceneObject>> pressed_;  // finger id -> handler object
};

// The topmost active graphic that takes hits at a screen point (pixels, bottom-left), or null.
SceneObject* RaycastUi(Engine& engine, Vec2 screenPoint);
// Whether a touch at this point lands on the UI rather than the game world.
bool IsPointerOverUi(Engine& engine, Vec2 screenPoint);
// The object that would receive pointer events for a hit on `hit`: itself or the
// nearest ancestor with an active pointer handler, or null.
SceneObject* PointerTargetFor(SceneObject* hit);

}  // namespace rampline::engine::ui
