/*
 * Drives a car that floats on lift rays instead of wheels. ReadInput turns keys or touch into
 * thrust and turn each frame, and the physics step applies them in Hover, which also counts the
 * hover points without ground. TakeOffAndLanding reads that count to move the run one way, from
 * grounded to airborne to finished. ApplyUpgrades must run first, as it gives control and sets the
 * real thrust.
 */
#include "game/cars/HoverCarControl.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/AppService.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/cars/CarLayers.h"
#include "game/cars/CarParts.h"
#include "game/cars/UpgradeLevels.h"
#include "game/constants/GameSettings.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

using engine::physics::ForceMode;
using engine::physics::RigidbodyConstraints;

namespace {
// On a 1000 pixel wide screen a 350 pixel drag is a full turn, and 175 pixels give 0.5.
constexpr float kSteerDragWidth = 0.35f;  // of the screen width, for a full turn
}

void HoverCarControl::OnCreate() {
  const GameSettings& settings = GameSettings::Instance();
  TakeClipsFromSettings(settings.hoverEngineClip, settings.hoverEngineStartClip);
  CreateAudioSources();
}

void HoverCarControl::OnFirstFrame() {
  _body = sceneObject().GetComponent<engine::physics::Rigidbody>();
  // The rays start at points on the car, so its own layer is masked out.
  _layerMask = AllLayersBut(kPlayerLayer);
  // The cyberpunk level is not frozen behind its menu: the car hovers in place.
  engine().time().SetTimeScale(1.f);
}

void HoverCarControl::ApplyUpgrades() {
  _isControllable = true;
  auto& prefs = engine().prefs();
  const int levels = CurrentBoostLevel(prefs) + CurrentEngineLevel(prefs);
  // Both tracks count alike: with the defaults, levels 2 and 3 give 100 + 207 * 5 = 1135.
  _forwardAcl = baseForwardAcl + upgradeStep * static_cast<float>(levels);
  if (app::AppService* service = app::AppService::Instance()) {
    _steeringEnabled = service->SteeringUnlocked();
  }
  // Without steering, the car is held to a straight line until take-off lifts these constraints.
  if (!_steeringEnabled && _body) {
    _body->constraints =
        RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationY;
  }
}

void HoverCarControl::OnFrame() {
  BaseCarController::OnFrame();
  ReadInput();
}

void HoverCarControl::ReadInput() {
  if (!isPlayer) return;
  // Thrust and turn are rebuilt each frame, but the axes persist: a finger held still sends no new
  // phase to act on, yet keeps its throttle and turn.
  _currThrust = 0.f;
  _currTurn = 0.f;
  const engine::Input& input = engine().input();
  if (inputType == InputType::PC) {
    _aclAxis = input.GetAxis("Vertical");
    _turnAxis = input.GetAxis("Horizontal");
  } else if (input.touchCount() > 0) {
    const engine::Touch& touch = input.GetTouch(0);
    if (!_touchStarted && !TouchIsOver(touch)) {
      _touchStarted = true;
      _touchStartPoint = touch.position;
      _aclAxis = 1.f;
    } else if (touch.phase == engine::TouchPhase::Moved) {
      const float width = static_cast<float>(engine().screen().width) * kSteerDragWidth;
      // Measured from where the touch began, not from the last frame.
      _turnAxis = std::clamp((touch.position.x - _touchStartPoint.x) / width, -1.f, 1.f);
    } else if (TouchIsOver(touch)) {
      _touchStarted = false;
      _aclAxis = 0.f;
    }
  }
  if (_aclAxis > _deadZone) {
    _currThrust = _aclAxis * _forwardAcl;
  } else if (_aclAxis < -_deadZone) {
    _currThrust = _aclAxis * backwardAcl;
  }
  if (_steeringEnabled && std::fabs(_turnAxis) > _deadZone) _currTurn = _turnAxis;
}

void HoverCarControl::OnPhysicsStep() {
  if (_body) {
    // Must come before TakeOffAndLanding, which needs this step's count of missing points.
    Hover();
    TakeOffAndLanding();
  }
  BaseCarController::OnPhysicsStep();
}

void HoverCarControl::Hover() {
  _leftGroundHoverPoints = 0;
  auto* world = engine::physics::PhysicsWorld::Get(engine());
  for (const auto& point : hoverPoints) {
    if (!point) continue;
    const engine::Vec3 from = point->transform().position();
    engine::physics::RaycastHit hit;
    // Triggers (coins, score gates) are not ground.
    if (world && world->Raycast(from, -engine::kVec3Up, hit, hoverHeight, _layerMask,
                                engine::physics::QueryTriggerInteraction::Ignore)) {
      // Lift fades with distance: with force 9 and height 2, ground at 0.5 gives 6.75 and ground
      // at 2 gives 0.
      const float lift = hoverForce * (1.f - hit.distance / hoverHeight);
      _body->AddForceAtPosition(engine::kVec3Up * lift, from, ForceMode::Force);
    } else {
      ++_leftGroundHoverPoints;
    }
  }
  // With two or more points off the ground the car glides on low drag, without thrust or turning.
  if (_leftGroundHoverPoints > 1) {
    _body->drag = 0.3f;
    _body->angularDrag = 0.4f;
    return;
  }
  _body->drag = 3.f;
  _body->angularDrag = 4.f;
  if (!_isControllable) return;
  if (_currThrust != 0.f) _body->AddForce(transform().forward() * _currThrust, ForceMode::Force);
  if (_currTurn != 0.f) {
    _body->AddRelativeTorque(engine::Vec3(0.f, _currTurn * turnStrength, 0.f), ForceMode::Force);
  }
}

void HoverCarControl::TakeOffAndLanding() {
  if (_finishPhase) return;
  if (_grounded) {
    // Both tests are needed: a bump can lift the points while the car is still low, and height
    // alone does not mean it has left the ground.
    if (transform().position().y > kTakeOffHeight &&
        _leftGroundHoverPoints > kTakeOffMissingPoints) {
      engine::EngineLog::Info("HOVER CAR: TOOK OFF");
      _grounded = false;
      _leftGround = true;
      if (gameController) gameController->CarTookOff();
      if (!_steeringEnabled) _body->constraints = RigidbodyConstraints::None;
    }
    return;
  }
  // Landing has no height test; three or fewer missing points are enough.
  if (_leftGroundHoverPoints <= kTakeOffMissingPoints) {
    engine::EngineLog::Info("HOVER CAR: LANDED");
    if (gameController) gameController->CarTouchedDown();
    _finishPhase = true;
    _isControllable = false;
  }
}

void HoverCarControl::OnContactBegin(const engine::Contact& collision) {
  engine::EngineLog::Info("HoverCarControl contact with " + collision.otherName);
  // Before the landing, contacts are only logged.
  if (!_finishPhase) return;
  GameControllerScript::RigidImpactPulse();
  PlayCrashSound(collision);
}

}  // namespace rampline::game
