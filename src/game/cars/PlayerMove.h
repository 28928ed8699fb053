#pragma once
// A free first-person viewer for looking around a scene with keyboard and mouse:
// the mouse turns the object (yaw) and its camera (pitch), the axes move it.
// Not part of the game loop.
#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/physics/Collider.h"

namespace rampline::game {

class PlayerMove : public engine::Component {
 public:
  static constexpr float kPitchLimit = 70.f;

  float sensitivity = 5.f;
  float smoothing = 2.f;
  engine::Handle<engine::SceneObject> cam;
  engine::Vec2 mouseLook{0.f, 0.f};
  engine::Vec2 smoothV{0.f, 0.f};
  float walkSpeed = 10.f;
  float runSpeed = 20.f;
  float strafingSpeed = 10.f;
  float movementSpeed = 0.f;  // not used
  // The object's character controller (its capsule), taken at creation, not used further.
  engine::Handle<engine::physics::CapsuleCollider> charController;

  void OnCreate() override;
  void OnFrame() override;

 private:
  void MouseLook();
  void Movement();
};

}  // namespace rampline::game
