#pragma once
// The earlier launch-and-boost car of the ramp level: driven down the start ramp
// by holding the screen, thrown off by the launcher, then the whole boost fires
// at once. Its upgrades scale torque and boost by up to ten times.
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "game/cars/BaseCarController.h"
#include "game/cars/InputType.h"
#include "game/cars/Wheel.h"

namespace rampline::game {

class RampCarController : public BaseCarController {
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

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;
  void OnContactBegin(const engine::Contact& collision) override;
  void OnTriggerEnter(const engine::TriggerContact& other) override;

  // The ramp level and its start ramp, whose contacts with the car's solid box
  // and mesh colliders are ignored.
  void Initialize(GameControllerScript* gc, engine::SceneObject* ramp);

  // lerp(1, 10, level / 100): the torque and boost factor of an upgrade level.
  static float UpgradeFactor(int level);

 private:
  void ReadInput();
  void Boost();
  void SetBoostEffects(bool on);
};

}  // namespace rampline::game
