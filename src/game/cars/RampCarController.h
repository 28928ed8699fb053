#pragma once
// The earlier launch-and-boost car of the ramp level: driven down the start ramp
// by holding the screen, thrown off by the launcher, then the whole boost fires
// at once. Its upgrades scale torque and boost by up to ten times.
#include "game/cars/LaunchCarController.h"

namespace rampline::game {

class RampCarController : public LaunchCarController {
 public:
  void OnFrame() override;
  void OnPhysicsStep() override;

  // The ramp level and its start ramp, whose contacts with the car's solid box
  // and mesh colliders are ignored.
  void Initialize(GameControllerScript* gc, engine::SceneObject* ramp);

  // lerp(1, 10, level / 100): the torque and boost factor of an upgrade level.
  static float UpgradeFactor(int level);

 protected:
  float BoostForce(float stepLength) const override;

 private:
  void ReadInput();
};

}  // namespace rampline::game
