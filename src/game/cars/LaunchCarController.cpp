/*
 * Turns a held screen into wheel torque, and a launcher hit into a timed push. The car classes set
 * motorInput through FollowThrottleTouch and pass it on through ApplyWheelTorques. The launcher
 * trigger only arms _useBoost; the force comes from Boost, which spends boostTime step by step.
 * Whether a contact counts as a crash depends on _isControllable, so control must be taken away
 * before hits do.
 */
#include "game/cars/LaunchCarController.h"

#include "engine/Engine.h"
#include "engine/physics/WheelCollider.h"
#include "engine/render/Renderer.h"
#include "game/cars/CarParts.h"
#include "game/cars/UpgradeLevels.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SoundSource.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

using engine::physics::Rigidbody;

void LaunchCarController::OnCreate() {
  BaseCarController::OnCreate();
  _isControllable = true;
  rigid = sceneObject().GetComponent<Rigidbody>();
  const engine::render::Renderer* renderer = engine::render::Renderer::Of(engine());
  wheelsUnseen_ = renderer && renderer->mode() == engine::render::RendererMode::Null;
  // The marker's world position is converted into the car's own space.
  if (rigid && COM) {
    rigid->SetCenterOfMass(transform().InverseTransformPoint(COM->transform().position()));
  }
  for (Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    wheel.wheelCollider->ConfigureVehicleSubsteps(10.f, 5, 5);
    wheel.wheelCollider->mass = 100.f;
  }
}

// This holds the car object itself, not a saved pose, so it moves with the car.
void LaunchCarController::OnFirstFrame() { _initialTransform = &sceneObject(); }

void LaunchCarController::AttachToLevel(GameControllerScript* gc, engine::SceneObject* ramp,
                                        bool solidOnly) {
  gameController = gc;
  _ramp = ramp;
  if (ramp) IgnoreRampContacts(sceneObject(), *ramp, solidOnly);
}

// A touch first seen when already over never opens the throttle, and a continuing one leaves
// motorInput as it is.
bool LaunchCarController::FollowThrottleTouch(const engine::Touch& touch) {
  const bool over = TouchIsOver(touch);
  if (!_touchStarted && !over) {
    _touchStarted = true;
    motorInput = 1.f;
  } else if (over) {
    _touchStarted = false;
    motorInput = 0.f;
  }
  return over;
}

void LaunchCarController::UpdateWheelVisuals() {
  // A headless run draws nothing: the wheel models would cost a ray each a frame for
  // no one to see. Gameplay reads only the colliders.
  if (wheelsUnseen_) return;
  const float dt = engine().time().deltaTime();
  for (Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    PlaceWheelModelOnGround(sceneObject(), *wheel.wheelCollider, wheel.wheelModel.get());
    // One rpm is 360 degrees in 60 seconds, or 6 degrees a second: 100 rpm over 0.02 s adds 12
    // degrees.
    wheel.wheelRotation += wheel.wheelCollider->rpm() * 6.f * dt;
    SpinWheelModel(*wheel.wheelCollider, wheel.wheelModel.get(), wheel.wheelRotation);
  }
}

void LaunchCarController::ApplyWheelTorques(float driveTorque) {
  for (Wheel& wheel : wheels) {
    if (!wheel.wheelCollider) continue;
    wheel.wheelCollider->motorTorque = wheel.canTorque ? driveTorque : 0.f;
    // Letting go brakes: at throttle 1 the brake torque is 0, at 0.25 it is 750 of the default
    // 1000.
    wheel.wheelCollider->brakeTorque = wheel.canBrake ? brakeTorque * (1.f - motorInput) : 0.f;
  }
}

void LaunchCarController::SetBoostEffects(bool on) {
  for (auto& particles : boostParticles) {
    if (!particles) continue;
    if (on && !particles->isPlaying()) particles->Play();
    particles->SetEmissionEnabled(on);
  }
  // Only the volume changes, so a paused boost goes quiet without stopping the source.
  if (nosClipSource) nosClipSource->volume = (on && SoundOn(engine().prefs())) ? 1.f : 0.f;
}

void LaunchCarController::Boost() {
  if (!_useBoost) return;
  if (BoostPaused()) {
    SetBoostEffects(false);
    return;
  }
  // A second launcher hit arms the boost again, but spent time gives no more push.
  if (boostTime <= 0.f) return;
  const float step = engine().time().deltaTime();
  if (rigid) rigid->AddRelativeForce(engine::Vec3(0.f, 0.f, BoostForce(step)));
  boostTime -= step;
  if (!_boostStarted) {
    const GameSettings& settings = GameSettings::Instance();
    if (SoundOn(engine().prefs())) PlayOnce(settings.boostStartClip, settings.audioVolume);
    _boostStarted = true;
  }
  SetBoostEffects(true);
  // The last step may overshoot: 0.01 s left minus a 0.02 s step gives -0.01, which is reset to 0.
  if (boostTime <= 0.f) {
    _useBoost = false;
    boostTime = 0.f;
    SetBoostEffects(false);
  }
}

void LaunchCarController::OnTriggerEnter(const engine::TriggerContact& other) {
  if (!other.otherObject || !CarriesLauncher(*other.otherObject)) return;
  _leftGround = true;
  if (gameController) gameController->Launch();
  _useBoost = true;
}

void LaunchCarController::OnContactBegin(const engine::Contact& collision) {
  if (rigid) rigid->SetVelocity(ClampSidewaysSpeed(rigid->velocity()));
  // The flag is not cleared here, so later contacts still count as crashes even if control
  // returns.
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
