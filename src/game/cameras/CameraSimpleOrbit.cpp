/*
 * Turns mouse input or scripted targets into the camera's pitch, yaw and distance, then eases the
 * scene toward them. The setters store a target and a signed speed, and OnLateFrame, while locked,
 * feeds both to MoveToward; unlocked, it adds what ReadInput collected. Either way the angles go
 * through the same wrap and clamp before the pivot and camera move. OnFirstFrame must have found
 * the parent first, since without CameraAnchor the late frame does nothing.
 */
#include "game/cameras/CameraSimpleOrbit.h"

#include <algorithm>

#include "engine/Engine.h"
#ifdef RAMPLINE_GAME_HAS_RENDER
#include "engine/render/Camera.h"
#endif
#include "game/cameras/CameraViewMonitor.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

void CameraSimpleOrbit::Init(GameControllerScript* gC) { gameController = gC; }

void CameraSimpleOrbit::SetTargetRotation(float targetX, float targetY, float speed) {
  rotTargetX = targetX;
  rotTargetY = targetY;
  // The sign is the direction of travel, so `speed` is passed positive: from 30 to 10 at 20 it is
  // stored as -20, and MoveToward reads that sign to tell when the target is passed.
  rotSpeedX = targetX >= rotXDeg ? speed : -speed;
  rotSpeedY = targetY >= rotYDeg ? speed : -speed;
}

void CameraSimpleOrbit::SetTargetTranslation(float targetZ, float speed) {
  posTargetZ = targetZ;
  posSpeedZ = targetZ >= dist ? speed : -speed;
}

float CameraSimpleOrbit::DecreaseAngle(float angle) {
  if (angle < -360.f) angle += 360.f;
  if (angle > 360.f) angle -= 360.f;
  return angle;
}

float CameraSimpleOrbit::ClampAngle(float angle, float min, float max) {
  return std::clamp(DecreaseAngle(angle), min, max);
}

void CameraSimpleOrbit::OnFirstFrame() {
  Cam = &sceneObject();
  CameraAnchor = sceneObject().parent();
  if (CameraAnchor) {
    const engine::Vec3 euler = CameraAnchor->transform().localEulerAngles();
    rotXDeg = euler.x;
    rotYDeg = euler.y;
    transform().LookAt(CameraAnchor->transform().position());
  }
  dist = transform().localPosition().z;
  // Targets equal to the current values keep a locked camera's angle and zoom still until a setter
  // changes them.
  rotTargetX = rotXDeg;
  rotTargetY = rotYDeg;
  posTargetZ = dist;
}

void CameraSimpleOrbit::MoveToward(float& value, float target, float& speed, float dt) {
  if (value == target) return;
  value += speed * dt;
  if ((speed >= 0.f && value >= target) || (speed < 0.f && value <= target)) {
    value = target;
    speed = 0.f;
  }
}

void CameraSimpleOrbit::ReadInput() {
  const engine::Input& input = engine().input();
  if (input.GetMouseButton(0)) {
    mouseX = xSpeed * input.GetAxis("Mouse X");
    mouseY = -ySpeed * input.GetAxis("Mouse Y");
  } else {
    mouseX = 0.f;
    mouseY = 0.f;
  }
  scrollWheel = -scrollSpeed * input.mouseScrollDelta().y;
}

void CameraSimpleOrbit::OnLateFrame() {
  if (!CameraAnchor) return;
  engine::Transform& pivot = CameraAnchor->transform();
  if (FollowedObject) {
    engine::Vec3 target = FollowedObject->transform().position();
    target.y += targetHeight;
    if (gameController && gameController->_levelType == LevelType::Vertical) {
      target.y += kVerticalLevelLift;
    }
    pivot.SetPosition(target);
  }
  const float dt = engine().time().deltaTime();
  if (camLock == CameraLock::Locked) {
    MoveToward(rotXDeg, rotTargetX, rotSpeedX, dt);
    MoveToward(rotYDeg, rotTargetY, rotSpeedY, dt);
    MoveToward(dist, posTargetZ, posSpeedZ, dt);
  } else {
    ReadInput();
    rotXDeg += mouseY;
    rotYDeg += mouseX;
    // Distances are negative, so farDist is the lower bound. With the default speed, a scroll of 1
    // gives scrollWheel -5 and dist goes from -15 to -10, closer in.
    dist = std::clamp(dist - scrollWheel, farDist, closeDist);
  }
  rotYDeg = DecreaseAngle(rotYDeg);
  rotXDeg = ClampAngle(rotXDeg, yMin, yMax);
  const engine::Quat aim = engine::QuatFromEulerDegrees(engine::Vec3(rotXDeg, rotYDeg, 0.f));
  // Capped at 1 so that a long frame lands on the aim instead of turning past it; at speed 5 that
  // is a frame over 0.2 s.
  pivot.SetLocalRotation(
      glm::slerp(pivot.localRotation(), aim, std::min(rotationLerpSpeed * dt, 1.f)));
  const float z = engine::Lerp(transform().localPosition().z, dist, distanceLerpSpeed * dt);
  transform().SetLocalPosition(engine::Vec3(0.f, 0.f, z));
  transform().LookAt(pivot.position());
  scrollWheel = 0.f;
  if (FollowedObject && CameraViewWatched(engine())) {
    const engine::render::Camera* lens = nullptr;
#ifdef RAMPLINE_GAME_HAS_RENDER
    lens = sceneObject().GetComponent<engine::render::Camera>();
#endif
    occluders_.Update(engine(), transform().position(), *FollowedObject, lens);
  }
}

}  // namespace rampline::game
