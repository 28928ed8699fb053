#include "game/cars/RampCarController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "game/cars/CarParts.h"
#include "game/cars/UpgradeLevels.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SoundSource.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

using engine::physics::Rigidbody;

float RampCarController::UpgradeFactor(int level) {
  return engine::Lerp(1.f, 10.f, static_cast<float>(level) / 100.f);
}

void RampCarController::OnCreate() {
  BaseCarController::OnCreate();
  _isControllable = true;
  rigid = sceneObject().GetComponent<Rigidbody>();
  if (rigid && COM) {
    rigid->SetCenterOfMass(transform().InverseTransformPoint(COM->transform().position()));
  }
  for (Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    wheel.wheelCollider->ConfigureVehicleSubsteps(10.f, 5, 5);
    wheel.wheelCollider->mass = 100.f;
  }
}

void RampCarController::OnFirstFrame() { _initialTransform = &sceneObject(); }

void RampCarController::Initialize(GameControllerScript* gc, engine::SceneObject* ramp) {
  gameController = gc;
  _ramp = ramp;
  if (ramp) IgnoreRampContacts(sceneObject(), *ramp, true);
}

void RampCarController::OnFrame() {
  ReadInput();
  const float dt = engine().time().deltaTime();
  for (Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    PlaceWheelModelOnGround(sceneObject(), *wheel.wheelCollider, wheel.wheelModel.get());
    wheel.wheelRotation += wheel.wheelCollider->rpm() * 6.f * dt;
    SpinWheelModel(*wheel.wheelCollider, wheel.wheelModel.get(), wheel.wheelRotation);
  }
  BaseCarController::OnFrame();
}

void RampCarController::ReadInput() {
  if (!_isControllable) {
    motorInput = 0.f;
    return;
  }
  const engine::Input& input = engine().input();
  if (inputType == InputType::PC) {
    motorInput = input.GetAxis("Vertical");
  } else if (input.touchCount() > 0) {
    const engine::Touch& touch = input.GetTouch(0);
    const bool over = TouchIsOver(touch);
    if (!_touchStarted && !over) {
      _touchStarted = true;
      motorInput = 1.f;
    } else if (over) {
      _touchStarted = false;
      _boostStarted = false;
      motorInput = 0.f;
    }
  }
  motorInput = std::clamp(motorInput, 0.f, 1.f);
}

void RampCarController::OnPhysicsStep() {
  BaseCarController::OnPhysicsStep();
  const float torque =
      motorTorque * motorInput * UpgradeFactor(CurrentEngineLevel(engine().prefs()));
  for (Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    wheel.wheelCollider->motorTorque = wheel.canTorque ? torque : 0.f;
    wheel.wheelCollider->brakeTorque = wheel.canBrake ? brakeTorque * (1.f - motorInput) : 0.f;
  }
  Boost();
}

void RampCarController::SetBoostEffects(bool on) {
  for (auto& particles : boostParticles) {
    if (!particles) continue;
    if (on && !particles->isPlaying()) particles->Play();
    particles->SetEmissionEnabled(on);
  }
  if (nosClipSource) nosClipSource->volume = (on && SoundOn(engine().prefs())) ? 1.f : 0.f;
}

void RampCarController::Boost() {
  if (!_useBoost || boostTime <= 0.f) return;
  const float step = engine().time().deltaTime();
  if (rigid) {
    const float force =
        boostTorque * 3.f * step * 120.f * UpgradeFactor(CurrentBoostLevel(engine().prefs()));
    rigid->AddRelativeForce(engine::Vec3(0.f, 0.f, force));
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

void RampCarController::OnTriggerEnter(const engine::TriggerContact& other) {
  if (!other.otherObject || !CarriesLauncher(*other.otherObject)) return;
  _leftGround = true;
  if (gameController) gameController->Launch();
  _useBoost = true;
}

void RampCarController::OnContactBegin(const engine::Contact& collision) {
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
