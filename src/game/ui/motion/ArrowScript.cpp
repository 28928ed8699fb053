/*
 * Moves and spins the object in per-frame steps, tracking the bob separately from its position.
 */
#include "game/ui/motion/ArrowScript.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Transform.h"

namespace rampline::game {

void ArrowScript::OnFrame() {
  const float dt = engine().time().deltaTime();
  if (std::abs(_currentDisplacement) >= _moveAmplitude) {
    // Direction follows the side overshot, so a frame still beyond the limit keeps heading back.
    _dir = _currentDisplacement <= -_moveAmplitude ? 1.f : -1.f;
  }
  const float step = _moveAmplitude * dt * _dir * 2.f;
  transform().SetPosition(transform().position() + engine::Vec3(0.f, step, 0.f));
  _currentDisplacement += step;
  transform().Rotate(engine::Vec3(0.f, 0.f, _rotationSpeed * dt));
}

}  // namespace rampline::game
