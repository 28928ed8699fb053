/*
 * Drives a wheeled car in physics steps: input becomes steering, motor or brake torque on the
 * wheel colliders, the wheel models follow them, and a ground test finds take-off and landing.
 * ApplyUpgrades has to come first, as motorForce is 0 until it runs, and it also hands over
 * control. Landing takes control away again, after which the steps only brake. With steering off,
 * body constraints hold the car on its line and are loosened at take-off and again at landing.
 */
#include "game/cars/SimpleCarController.h"

#include <algorithm>
#include <cmath>

#include "app/AppService.h"
#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "game/cars/CarParts.h"
#include "game/cars/UpgradeLevels.h"
#include "game/cars/VerticalForces.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

using engine::physics::Rigidbody;
using engine::physics::RigidbodyConstraints;
using engine::physics::WheelCollider;

namespace {
constexpr float kOnRampUntilHeight = 35.f;
constexpr float kSteerDragWidth = 0.35f;  // of the screen width, for a full turn

void PlaceModel(const WheelCollider* wheel, engine::SceneObject* model) {
  if (!wheel || !model) return;
  engine::Vec3 position;
  engine::Quat rotation;
  wheel->GetWorldPose(position, rotation);
  model->transform().SetPositionAndRotation(position, rotation);
}
}  // namespace

float SimpleCarController::StiffnessFor(float base, int tiresLevel) {
  // This is the closed sum of a geometric series with ratio 0.94. From a base of 1, level 1 gives
  // 1.1, level 2 gives 1.194 and level 10 about 1.77; the gain can never exceed 0.1 / 0.06, about
  // 1.67.
  return base + (1.f - std::pow(0.94f, static_cast<float>(tiresLevel))) * 0.1f / 0.06f;
}

// Entries may be null when a wheel is not set, so callers check each one.
std::array<WheelCollider*, 4> SimpleCarController::MainWheels() const {
  return {frontDriverW.get(), frontPassengerW.get(), rearDriverW.get(), rearPassengerW.get()};
}

void SimpleCarController::OnCreate() {
  BaseCarController::OnCreate();
  UpdateWheelPoses();
}

float SimpleCarController::GetVY() const {
  auto* body = sceneObject().GetComponent<Rigidbody>();
  return body ? body->velocity().y : 0.f;
}

void SimpleCarController::ApplyUpgrades() {
  auto& prefs = engine().prefs();
  // With the defaults, level 4 gives 1000 + 150 * 4 = 1600.
  motorForce = baseMotorForce + motorForceUpgrade * static_cast<float>(CurrentEngineLevel(prefs));
  const float stiffness = StiffnessFor(baseStiffness, CurrentBoostLevel(prefs));
  for (WheelCollider* wheel : MainWheels()) {
    if (wheel) wheel->forwardFriction.stiffness = stiffness;
  }
  _isControllable = true;
  // Without the service, steeringEnabled keeps the value it already had.
  if (app::AppService* service = app::AppService::Instance()) {
    steeringEnabled = service->SteeringUnlocked();
  }
  if (!steeringEnabled) {
    if (auto* body = sceneObject().GetComponent<Rigidbody>()) {
      // The car can still move along y and z and pitch about x, which it needs to follow the ramp,
      // but it cannot drift sideways, yaw or roll.
      body->constraints = RigidbodyConstraints::FreezePositionX |
                          RigidbodyConstraints::FreezeRotationY |
                          RigidbodyConstraints::FreezeRotationZ;
    }
  }
}

void SimpleCarController::OnPhysicsStep() {
  BaseCarController::OnPhysicsStep();
  ReadInput();
  if (_isControllable) {
    if (steeringEnabled) Steer();
    Accelerate();
  } else {
    // Input is still read without control, but it no longer reaches the wheels.
    Brake();
  }
  UpdateWheelPoses();
  auto* body = sceneObject().GetComponent<Rigidbody>();
  if (body) ApplyVerticalLevelForces(gameController.get(), *body);
  // The test stops for good after the landing, so the level hears of one touchdown at most.
  if (!_finishBoxCast) GroundTest();
  const float y = transform().position().y;
  // The peak starts at 0 and only rises. With a peak of 12, falling is set once y drops below 11,
  // and nothing here clears it, so a later climb does not undo it.
  if (y > topY) topY = y;
  if (y < topY - 1.f) falling = true;
  if (body && body->velocity().y > highestVY) highestVY = body->velocity().y;
}

void SimpleCarController::ReadInput() {
  const engine::Input& input = engine().input();
  if (inputType == InputType::PC) {
    m_horizontalInput = input.GetAxis("Horizontal");
    m_verticalInput = input.GetAxis("Vertical");
    _breaks = input.GetKey("space") ? 1.f : 0.f;
    return;
  }
  if (input.touchCount() == 0) return;
  const engine::Touch& touch = input.GetTouch(0);
  // A new touch gives full throttle at once, and its position becomes the zero point for steering.
  // While the finger rests, no branch applies and the last inputs stay in force.
  if (!_touchStarted && !TouchIsOver(touch)) {
    _touchStarted = true;
    _touchStartPoint = touch.position;
    m_verticalInput = 1.f;
  } else if (touch.phase == engine::TouchPhase::Moved) {
    const float width = static_cast<float>(engine().screen().width) * kSteerDragWidth;
    // On a screen 1000 wide, a full turn takes a drag of 350 from the start point; 175 gives 0.5,
    // or 15 degrees at the default maxSteerAngle.
    m_horizontalInput = std::clamp((touch.position.x - _touchStartPoint.x) / width, -1.f, 1.f);
  } else if (TouchIsOver(touch)) {
    m_horizontalInput = 0.f;
    m_verticalInput = 0.f;
    _touchStarted = false;
  }
}

void SimpleCarController::Steer() {
  m_steeringAngle = maxSteerAngle * m_horizontalInput;
  if (frontDriverW) frontDriverW->steerAngle = m_steeringAngle;
  if (frontPassengerW) frontPassengerW->steerAngle = m_steeringAngle;
}

void SimpleCarController::Accelerate() {
  const auto wheels = MainWheels();
  if (_breaks > 0.0001f) {
    Brake();
    return;
  }
  // Brake leaves its torque on the wheels, so it has to be cleared here or the car would go on
  // braking against its motor.
  for (WheelCollider* wheel : wheels) {
    if (wheel) wheel->brakeTorque = 0.f;
  }
  const float torque = motorForce * m_verticalInput;
  // FourWheels passes both tests, so it drives both axles. The torque is not split: each driven
  // wheel gets the full value.
  const bool front = transmission != Transmission::Back;
  const bool back = transmission != Transmission::Front;
  if (front) {
    if (frontDriverW) frontDriverW->motorTorque = torque;
    if (frontPassengerW) frontPassengerW->motorTorque = torque;
  }
  if (back) {
    if (rearDriverW) rearDriverW->motorTorque = torque;
    if (rearPassengerW) rearPassengerW->motorTorque = torque;
  }
}

void SimpleCarController::Brake() {
  for (WheelCollider* wheel : MainWheels()) {
    if (wheel) wheel->brakeTorque = breakForce;
  }
}

void SimpleCarController::UpdateWheelPoses() {
  PlaceModel(frontDriverW.get(), frontDriverT.get());
  PlaceModel(frontPassengerW.get(), frontPassengerT.get());
  PlaceModel(rearDriverW.get(), rearDriverT.get());
  PlaceModel(rearPassengerW.get(), rearPassengerT.get());
  for (const WheelPair& pair : additionalWheelPairs)
    PlaceModel(pair.collider.get(), pair.mesh.get());
}

void SimpleCarController::GroundTest() {
  if (!groundCollider) return;
  auto* world = engine::physics::PhysicsWorld::Get(engine());
  if (!world) return;
  const engine::Transform& t = transform();
  // The box's centre is local to the car, so it is rotated with the car before the position is
  // added. The object's scale is not applied.
  const engine::Vec3 centre = t.position() + t.rotation() * groundCollider->center;
  const engine::Vec3 half = groundCollider->size * 0.5f;
  // The car's own shapes and the course's triggers are not ground.
  bool overlap = false;
  for (auto* c : world->OverlapBox(centre, half, t.rotation(), engine::physics::kAllLayers,
                                   engine::physics::QueryTriggerInteraction::Ignore)) {
    const engine::SceneObject& other = c->sceneObject();
    if (&other == &sceneObject() || other.IsChildOf(&sceneObject())) continue;
    overlap = true;
    break;
  }
  const bool vertical = gameController && gameController->_levelType == LevelType::Vertical;
  auto* body = sceneObject().GetComponent<Rigidbody>();
  // The car starts out standing on something, so an overlap counts as a landing only after a step
  // without one. This order keeps the start ramp from ending the run.
  if (overlap && _leftGround) {
    if (gameController) gameController->CarTouchedDown();
    _finishBoxCast = true;
    _isControllable = false;
    // After landing the car may tumble freely.
    if (!steeringEnabled && body) body->constraints = RigidbodyConstraints::None;
  } else if (!overlap && !_leftGround) {
    _leftGround = true;
    // The ramp flag is set when ground contact ends, not while the car still touches the ramp, and
    // the check at the end of this method clears it above height 35, possibly in the same step.
    if (vertical) _isOnRamp = true;
    if (gameController) gameController->CarTookOff();
    if (!steeringEnabled && body) {
      // In the air, yaw is released as well, while sideways movement and roll stay locked.
      body->constraints =
          RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationZ;
    }
  }
  if (vertical && _isOnRamp && t.position().y > kOnRampUntilHeight) _isOnRamp = false;
}

void SimpleCarController::OnContactBegin(const engine::Contact& collision) {
  // Contacts before the landing, such as those with the ramp, give neither a haptic pulse nor a
  // crash sound.
  if (!_finishBoxCast) return;
  GameControllerScript::RigidImpactPulse();
  PlayCrashSound(collision);
}

}  // namespace rampline::game
