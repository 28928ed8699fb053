/*
 * Ramps a scale factor between two bounds, clamping so long frames cannot overshoot; at the
 * default speed each way takes 0.8 seconds.
 */
#include "game/ui/motion/PulsingScript.h"

#include "engine/Engine.h"
#include "engine/Transform.h"

namespace rampline::game {

void PulsingScript::OnFrame() {
  _currentMult += _speed * engine().time().unscaledDeltaTime() * _dir;
  if (_currentMult >= 1.2f) {
    _currentMult = 1.2f;
    _dir = -1.f;
  } else if (_currentMult <= 1.f) {
    _currentMult = 1.f;
    _dir = 1.f;
  }
  transform().SetLocalScale(engine::Vec3(_currentMult));
}

}  // namespace rampline::game
