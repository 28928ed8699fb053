/*
 * Chooses once, on the first frame, whether the canvas scales by screen width or height; later
 * changes of screen size are not followed.
 */
#include "game/ui/motion/ScalingScript.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/ui/Canvas.h"

namespace rampline::game {

void ScalingScript::OnFirstFrame() {
  auto* scaler = sceneObject().GetComponent<engine::ui::CanvasScaler>();
  if (!scaler) {
    engine::EngineLog::Warning("ScalingScript: '" + sceneObject().Path() +
                               "' has no canvas scaler");
    return;
  }
  const engine::Screen& s = engine().screen();
  // A height of zero would divide by zero, so such a screen counts as square.
  const float aspect =
      s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.f;
  scaler->matchWidthOrHeight = aspect < kNarrowAspect ? 0.f : 1.f;
}

}  // namespace rampline::game
