#pragma once
// The car of the ramp, vertical and horizontal levels: a four-wheel physics car
// that the player drives down the start ramp by holding the screen, that a
// launcher trigger throws off, and that then fires a timed forward boost (with
// manual boost, only while the screen is held). The power upgrade raises the wheel
// torque, the tyre upgrade the boost force.
#include <functional>

#include "game/cars/LaunchCarController.h"

namespace rampline::game {

class BoostCarController : public LaunchCarController {
 public:
  static constexpr float kBoostForceScale = 3.f * 120.f;  // × strength × step length

  float motorTorqueUpgrade = 100.f;
  float boostTorqueUpgrade = 100.f;
  float topY = 0.f;
  bool falling = false;
  float _baseBoostTime = 0.f;
  std::function<void(float)> _setBoostPercent;
  bool _manualBoostEnabled = true;
  bool _manualBoost = false;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void OnPhysicsStep() override;

  // Called by the level once the car exists: the level and its start ramp, whose
  // contacts with the car's box and mesh colliders are ignored.
  void Initialize(GameControllerScript* gc, engine::SceneObject* ramp);
  void SetBoostUpdateAction(std::function<void(float)> action) {
    _setBoostPercent = std::move(action);
  }

  int currentEngineLevel() const;
  int currentBoostLevel() const;
  float GetTopY() const { return topY; }
  bool IsFalling() const { return falling; }
  float GetVY() const;

  // Wheel torque at full throttle and boost force for the given levels and step.
  float MotorTorqueAt(int engineLevel) const;
  float BoostForceAt(int boostLevel, float stepLength) const;
  // The fraction of the boost left, for the turbo bar (0 when the car had none).
  float BoostPercent() const;

 protected:
  // With manual boost, the boost waits while the screen is not held.
  bool BoostPaused() const override { return _manualBoostEnabled && !_manualBoost; }
  float BoostForce(float stepLength) const override {
    return BoostForceAt(currentBoostLevel(), stepLength);
  }

 private:
  void ReadInput();
};

}  // namespace rampline::game
