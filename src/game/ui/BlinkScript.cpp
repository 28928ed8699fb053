/*
 * Runs one pulse per blink request with dir as its phase: 1 grows, -1 shrinks, and reaching zero
 * resets dir and clears blink.
 */
#include "game/ui/BlinkScript.h"

#include "engine/Engine.h"
#include "engine/Transform.h"

namespace rampline::game {

void BlinkScript::OnCreate() { transform().SetLocalScale(engine::Vec3(0.f)); }

void BlinkScript::OnFrame() {
  if (!blink) return;
  const float dt = engine().time().deltaTime();
  transform().Rotate(engine::Vec3(0.f, 0.f, 360.f * dt));
  engine::Vec3 scale = transform().localScale() + engine::Vec3(speed * dir * dt);
  if (dir > 0.f && scale.x >= maxSize) {
    // Clamped, because a long frame can step past the limit.
    scale = engine::Vec3(maxSize);
    dir = -1.f;
  } else if (dir < 0.f && scale.x <= 0.f) {
    scale = engine::Vec3(0.f);
    dir = 1.f;
    blink = false;
  }
  transform().SetLocalScale(scale);
}

}  // namespace rampline::game
