/*
 * Points the canvas scaler at width (0) or height (1) from the screen's aspect ratio, redone only
 * when the pixel size differs from the last one matched.
 */
#include "game/ui/motion/ScalingScript.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace rampline::game {

void ScalingScript::OnFirstFrame() {
  if (!sceneObject().GetComponent<engine::ui::CanvasScaler>()) {
    engine::EngineLog::Warning("ScalingScript: '" + sceneObject().Path() +
                               "' has no canvas scaler");
  }
  Match();
}

void ScalingScript::OnFrame() {
  const engine::Screen& s = engine().screen();
  if (s.width != matchedWidth_ || s.height != matchedHeight_) Match();
}

void ScalingScript::Match() {
  const engine::Screen& s = engine().screen();
  // Stored before the scaler check, so an object without a scaler does not search for one again
  // every frame.
  matchedWidth_ = s.width;
  matchedHeight_ = s.height;
  auto* scaler = sceneObject().GetComponent<engine::ui::CanvasScaler>();
  if (!scaler) return;
  const float aspect =
      s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.f;
  // 720 x 1280 gives 0.5625 and matches width; 768 x 1024 gives 0.75 and matches height.
  scaler->matchWidthOrHeight = aspect < kNarrowAspect ? 0.f : 1.f;
}

}  // namespace rampline::game
