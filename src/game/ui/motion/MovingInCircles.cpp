/*
 * Adds the optional bob, then turns the object about the pivot's current position; at 40 degrees
 * per second a circle takes 9 seconds.
 */
#include "game/ui/motion/MovingInCircles.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "engine/Transform.h"

namespace rampline::game {

void MovingInCircles::OnFrame() {
  const float dt = engine().time().deltaTime();
  t += dt;
  engine::Transform& self = transform();
  if (oscillate) self.SetPosition(self.position() + engine::Vec3(0.f, 0.015f * std::sin(t), 0.f));
  if (pivot) {
    const float degrees = clockwise ? speed * dt : -speed * dt;
    const engine::Quat turn = glm::angleAxis(glm::radians(degrees), engine::kVec3Up);
    const engine::Vec3 centre = pivot->transform().position();
    // Turning the rotation along with the offset keeps the same side towards the pivot.
    self.SetPositionAndRotation(centre + turn * (self.position() - centre), turn * self.rotation());
  }
}

}  // namespace rampline::game
