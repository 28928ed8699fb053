#pragma once
// The level camera: it sits on a pivot (its parent) that follows the car; the
// pivot's rotation is the viewing angle and the camera's local z the zoom. In
// locked mode angle and distance move only toward targets that code sets, at set
// speeds; unlocked, the mouse orbits and the scroll wheel zooms.
#include <array>
#include <utility>

#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "game/cameras/CameraOccluders.h"

namespace rampline::game {

class GameControllerScript;

class CameraSimpleOrbit : public engine::Component {
 public:
  enum class CameraLock { Unlocked = 0, Locked = 1 };
  static constexpr float kVerticalLevelLift = 2.f;

  CameraLock camLock = CameraLock::Locked;
  engine::Handle<engine::SceneObject> FollowedObject;
  float xSpeed = 0.02f, ySpeed = 0.02f;
  float scrollSpeed = 5.f;
  float yMax = 90.f, yMin = 0.f;
  float closeDist = -5.f, farDist = -20.f;
  float rotationLerpSpeed = 5.f;
  float distanceLerpSpeed = 1.f;
  // How far above the followed object the pivot rides. Lifting the point the camera
  // looks at puts the car below the screen's centre and shows more of the course ahead.
  float targetHeight = 0.f;
  engine::Handle<engine::SceneObject> CameraAnchor;
  engine::Handle<engine::SceneObject> Cam;
  float mouseX = 0.f, mouseY = 0.f, scrollWheel = 0.f;
  float rotXDeg = 0.f, rotYDeg = 0.f;
  float dist = 0.f;
  float rotTargetX = 0.f, rotTargetY = 0.f;
  float rotSpeedX = 0.f, rotSpeedY = 0.f;
  float posTargetZ = 0.f;
  float posSpeedZ = 0.f;
  engine::Handle<GameControllerScript> gameController;

  void OnFirstFrame() override;
  // A follower: it runs after the car has moved in this frame.
  void OnLateFrame() override;

  void Init(GameControllerScript* gC);
  void SetTargetRotation(float targetX, float targetY, float speed);
  void SetTargetTranslation(float targetZ, float speed);
  static float ClampAngle(float angle, float min, float max);
  static float DecreaseAngle(float angle);

 private:
  void ReadInput();

  // Scenery between the camera and the car is drawn see-through, scenery the camera
  // is inside is not drawn (only in runs that draw or count the view).
  CameraOccluders occluders_;
  // One value's move toward its target at its signed speed; stops on it.
  static void MoveToward(float& value, float target, float& speed, float dt);
};

}  // namespace rampline::game

namespace rampline::engine {
template <>
struct EnumNames<game::CameraSimpleOrbit::CameraLock> {
  static constexpr std::array<std::pair<const char*, game::CameraSimpleOrbit::CameraLock>, 2>
      kNames{{
          {"Unlocked", game::CameraSimpleOrbit::CameraLock::Unlocked},
          {"Locked", game::CameraSimpleOrbit::CameraLock::Locked},
      }};
};
}  // namespace rampline::engine
