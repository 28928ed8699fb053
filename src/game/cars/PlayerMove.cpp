/*
 * Turns mouse movement into yaw on the object and pitch on its camera each frame, then moves the
 * object by the input axes. The angles add up in mouseLook and are written as absolute local
 * rotations, so they replace any rotation set elsewhere. Without a camera, yaw and movement still
 * work.
 */
#include "game/cars/PlayerMove.h"

#include <algorithm>

#include "engine/Engine.h"

namespace rampline::game {

void PlayerMove::OnCreate() {
  charController = sceneObject().GetComponent<engine::physics::CapsuleCollider>();
  if (!cam) cam = sceneObject().Find("Camera");
  engine().input().SetCursorVisible(false);
}

void PlayerMove::OnFrame() {
  MouseLook();
  Movement();
  if (engine().input().GetKeyDown("escape")) engine().input().SetCursorVisible(true);
}

void PlayerMove::MouseLook() {
  const engine::Input& input = engine().input();
  const engine::Vec2 delta =
      engine::Vec2(input.GetAxisRaw("Mouse X"), input.GetAxisRaw("Mouse Y")) * sensitivity *
      smoothing;
  // With the defaults, a mouse step of 1 gives a delta of 10 and t = 0.5, so smoothV runs 5, 2.5,
  // 1.25 and the view turns 10 degrees in total.
  const float t = smoothing > 0.f ? 1.f / smoothing : 1.f;
  smoothV.x = engine::Lerp(smoothV.x, delta.x, t);
  smoothV.y = engine::Lerp(smoothV.y, delta.y, t);
  mouseLook += smoothV;
  mouseLook.y = std::clamp(mouseLook.y, -kPitchLimit, kPitchLimit);
  if (cam) {
    cam->transform().SetLocalRotation(
        glm::angleAxis(glm::radians(-mouseLook.y), engine::kVec3Right));
  }
  transform().SetLocalRotation(glm::angleAxis(glm::radians(mouseLook.x), engine::kVec3Up));
}

void PlayerMove::Movement() {
  const engine::Input& input = engine().input();
  const float dt = engine().time().deltaTime();
  const float speed = input.GetKey("left shift") ? runSpeed : walkSpeed;
  transform().Translate(engine::Vec3(input.GetAxis("Horizontal") * speed * dt, 0.f,
                                     input.GetAxis("Vertical") * strafingSpeed * dt));
}

}  // namespace rampline::game
