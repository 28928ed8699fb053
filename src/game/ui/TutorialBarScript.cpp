/*
 * Swings one rect sideways between two limits and derives the wheel's angle from its position, so
 * the two stay in step.
 */
#include "game/ui/TutorialBarScript.h"

#include "engine/Engine.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "engine/ui/RectTransform.h"

namespace rampline::game {

void TutorialBarScript::OnFrame() {
  if (!handAndWheel) return;
  engine::Vec2 pos = handAndWheel->anchoredPosition;
  // Testing the direction as well keeps an overshoot from flipping it again on the way back.
  if ((_dir == 1 && pos.x > _amplitude) || (_dir == -1 && pos.x < -_amplitude)) _dir = -_dir;
  pos.x += _speed * static_cast<float>(_dir) * engine().time().unscaledDeltaTime();
  handAndWheel->anchoredPosition = pos;
  if (wheelImage && _amplitude != 0.f) {
    // With the defaults, x = 192.5 is half the amplitude and gives -37.5 degrees.
    wheelImage->transform().SetLocalRotation(
        engine::QuatFromEulerDegrees(engine::Vec3(0.f, 0.f, -pos.x / _amplitude * _maxRotation)));
  }
}

}  // namespace rampline::game
