/*
 * Advances each rotation by rate times frame time, so the turning speed does not depend on the
 * frame rate; at 30 degrees per second a full turn takes 12 seconds.
 */
#include "game/ui/motion/Rotators.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace rampline::game {

void RotateUIElement::OnFrame() {
  const float step = rotationSpeed * rotationDirection * engine().time().unscaledDeltaTime();
  transform().Rotate(engine::Vec3(0.f, 0.f, step));
}

void UIRotateObject::OnFrame() {
  transform().Rotate(engine::Vec3(0.f, 0.f, RotationSpeed() * engine().time().deltaTime()));
}

void TovikRotater::OnFrame() {
  if (Rotate.empty()) return;
  const float step = Speed * engine().time().deltaTime();
  for (const auto& object : Rotate) {
    // Empty handles are skipped, so the remaining objects in the list keep turning.
    if (!object) continue;
    engine::Transform& t = object->transform();
    if (x) t.Rotate(engine::Vec3(step, 0.f, 0.f));
    if (y) t.Rotate(engine::Vec3(0.f, step, 0.f));
    if (z) t.Rotate(engine::Vec3(0.f, 0.f, step));
  }
}

}  // namespace rampline::game
