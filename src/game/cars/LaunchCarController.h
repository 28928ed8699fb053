#pragma once
// What the two launch cars (the boost car and the earlier ramp car) do alike: a
// four-wheel physics car driven down the start ramp by holding the screen,
// thrown off by a launcher trigger, then pushed forward for its boost time, and
// crashed by any collision once out of the player's hands. Each car adds its
// input, its upgrade scaling of torque and boost, and what may pause its boost.
#include <vector>

#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/cars/BaseCarController.h"
#include "game/cars/InputType.h"
#include "game/cars/Wheel.h"

namespace rampline::game {

class LaunchCarController : public BaseCarController {
 public:
  InputType inputType = InputType::PC;
  engine::Handle<engine::physics::Rigidbody> rigid;
  engine::Handle<engine::SceneObject> COM;
  bool isCrashed = false;
  std::vector<Wheel> wheels;
  float motorTorque = 1000.f;
  float boostTorque = 1000.f;
  float brakeTorque = 1000.f;
  float motorInput = 0.f;
  float boostTime = 3.f;
  float totalSlip = 0.f;  // not used
  bool _touchStarted = false;
  engine::Handle<engine::SceneObject> _ramp;
  engine::Handle<engine::SceneObject> _initialTransform;
  std::vector<engine::Handle<engine::render::ParticleSystem>> boostParticles;
  bool _useBoost = false;
  bool _boostStarted = false;

  // The base creation step, then control, the body and its centre of mass, and
  // the wheels' sub-steps and mass.
  void OnCreate() override;
  void OnFirstFrame() override;
  // Sideways speed clamped; after the launch, a crash: slippery wheels, a pulse, a sound.
  void OnContactBegin(const engine::Contact& collision) override;
  // The launcher: off the ground, the level told, the boost armed.
  void OnTriggerEnter(const engine::TriggerContact& other) override;

 protected:
  // The level and its start ramp, whose contacts with the car's box and mesh
  // colliders (only the solid ones when `solidOnly`) are ignored.
  void AttachToLevel(GameControllerScript* gc, engine::SceneObject* ramp, bool solidOnly);
  // Holding the screen drives: a new touch is followed at full throttle, and its
  // end or cancel lets go of the throttle. True when the touch is over.
  bool FollowThrottleTouch(const engine::Touch& touch);
  void UpdateWheelVisuals();
  bool wheelsUnseen_ = false;  // the null renderer draws: the wheel models are not placed
  // `driveTorque` on the driven wheels; the brakes take what the throttle leaves.
  void ApplyWheelTorques(float driveTorque);
  // One physics step of the armed boost: the forward push, the time counted
  // down, the start sound once, the effects, and the end when the time is spent.
  void Boost();
  // True while the boost waits (its effects off, its time kept).
  virtual bool BoostPaused() const { return false; }
  // The forward force of one boost step of `stepLength` seconds.
  virtual float BoostForce(float stepLength) const = 0;
  void SetBoostEffects(bool on);
};

}  // namespace rampline::game
