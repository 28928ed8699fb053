#include "game/cars/BoostCarController.h"

#include <algorithm>

#include "app/AppService.h"
#include "engine/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/cars/CarParts.h"
#include "game/cars/UpgradeLevels.h"
#include "game/cars/VerticalForces.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SoundSource.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

using engine::physics::Rigidbody;
using engine::physics::WheelCollider;

void BoostCarController::OnCreate() {
  BaseCarController::OnCreate();
  _isControllable = true;
  rigid = sceneObject().GetComponent<Rigidbody>();
  if (rigid && COM) {
    rigid->SetCenterOfMass(transform().InverseTransformPoint(COM->transform().position()));
  }
  if (app::AppService* service = app::AppService::Instance()) {
    _manualBoostEnabled = service->ManualBoostEnabled();
  }
  for (Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    wheel.wheelCollider->ConfigureVehicleSubsteps(10.f, 5, 5);
    wheel.wheelCollider->mass = 100.f;
  }
}

void BoostCarController::OnFirstFrame() {
  _initialTransform = &sceneObject();
  _baseBoostTime = boostTime;
}

void BoostCarController::Initialize(GameControllerScript* gc, engine::SceneObject* ramp) {
  gameController = gc;
  _ramp = ramp;
  if (ramp) IgnoreRampContacts(sceneObject(), *ramp, false);
}

int BoostCarController::currentEngineLevel() const { return CurrentEngineLevel(engine().prefs()); }
int BoostCarController::currentBoostLevel() const { return CurrentBoostLevel(engine().prefs()); }

float BoostCarController::GetVY() const { return rigid ? rigid->velocity().y : 0.f; }

float BoostCarController::MotorTorqueAt(int engineLevel) const {
  return motorTorque + motorTorqueUpgrade * static_cast<float>(engineLevel);
}

float BoostCarController::BoostForceAt(int boostLevel, float stepLength) const {
  return (boostTorque + boostTorqueUpgrade * static_cast<float>(boostLevel)) * kBoostForceScale *
         stepLength;
}

float BoostCarController::BoostPercent() const {
  // A car authored with no boost has nothing left, rather than 0/0.
  return _baseBoostTime > 0.f ? boostTime / _baseBoostTime : 0.f;
}

void BoostCarController::OnFrame() {
  ReadInput();
  UpdateWheelVisuals();
  if (_setBoostPercent) _setBoostPercent(BoostPercent());
  BaseCarController::OnFrame();
}

void BoostCarController::ReadInput() {
  const engine::Input& input = engine().input();
  if (inputType == InputType::PC) {
    const float axis = input.GetAxis("Vertical");
    if (_isControllable) motorInput = axis;
    _manualBoost = axis > 0.f;
  } else if (input.touchCount() == 0) {
    _manualBoost = false;
  } else {
    const engine::Touch& touch = input.GetTouch(0);
    _manualBoost = true;
    if (!_isControllable) {
      motorInput = 0.f;
      return;
    }
    const bool over = TouchIsOver(touch);
    if (!_touchStarted && !over) {
      _touchStarted = true;
      motorInput = 1.f;
    } else if (over) {
      _touchStarted = false;
      motorInput = 0.f;
    }
  }
  motorInput = _isControllable ? std::clamp(motorInput, 0.f, 1.f) : 0.f;
}

void BoostCarController::UpdateWheelVisuals() {
  const float dt = engine().time().deltaTime();
  for (Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    PlaceWheelModelOnGround(sceneObject(), *wheel.wheelCollider, wheel.wheelModel.get());
    wheel.wheelRotation += wheel.wheelCollider->rpm() * 6.f * dt;
    SpinWheelModel(*wheel.wheelCollider, wheel.wheelModel.get(), wheel.wheelRotation);
  }
}

void BoostCarController::OnPhysicsStep() {
  BaseCarController::OnPhysicsStep();
  const float fullTorque = MotorTorqueAt(currentEngineLevel());
  for (Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    wheel.wheelCollider->motorTorque = wheel.canTorque ? fullTorque * motorInput : 0.f;
    wheel.wheelCollider->brakeTorque = wheel.canBrake ? brakeTorque * (1.f - motorInput) : 0.f;
  }
  Boost();
  if (rigid) ApplyVerticalLevelForces(gameController.get(), *rigid);
  const float y = transform().position().y;
  if (y > topY) topY = y;
  if (y < topY - 1.f) falling = true;
}

void BoostCarController::SetBoostEffects(bool on) {
  for (auto& particles : boostParticles) {
    if (!particles) continue;
    if (on && !particles->isPlaying()) particles->Play();
    particles->SetEmissionEnabled(on);
  }
  if (nosClipSource) nosClipSource->volume = (on && SoundOn(engine().prefs())) ? 1.f : 0.f;
}

void BoostCarController::Boost() {
  if (!_useBoost) return;
  if (_manualBoostEnabled && !_manualBoost) {
    // Paused: the time left waits for the next hold.
    SetBoostEffects(false);
    return;
  }
  if (boostTime <= 0.f) return;
  const float step = engine().time().deltaTime();
  if (rigid) {
    rigid->AddRelativeForce(engine::Vec3(0.f, 0.f, BoostForceAt(currentBoostLevel(), step)));
  }
  boostTime -= step;
  if (!_boostStarted) {
    const GameSettings& settings = GameSettings::Instance();
    if (SoundOn(engine().prefs())) PlayOnce(settings.boostStartClip, settings.audioVolume);
    _boostStarted = true;
  }
  SetBoostEffects(true);
  if (boostTime <= 0.f) {
    _useBoost = false;
    boostTime = 0.f;
    SetBoostEffects(false);
  }
}

void BoostCarController::OnTriggerEnter(const engine::TriggerContact& other) {
  if (!other.otherObject || !CarriesLauncher(*other.otherObject)) return;
  _leftGround = true;
  if (gameController) gameController->Launch();
  _useBoost = true;
}

void BoostCarController::OnContactBegin(const engine::Contact& collision) {
  if (rigid) rigid->SetVelocity(ClampSidewaysSpeed(rigid->velocity()));
  if (!_isControllable) isCrashed = true;
  if (_isControllable && !isCrashed) return;
  for (Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    wheel.wheelCollider->forwardFriction.stiffness = 0.5f;
    wheel.wheelCollider->sidewaysFriction.stiffness = 0.5f;
  }
  GameControllerScript::RigidImpactPulse();
  PlayCrashSound(collision);
}

}  // namespace rampline::game
