#pragma once
// The horizontal level: the boost car flies off a start ramp over a row of
// obstacles that the course builder on that ramp lays out at run time; distance
// counts along -z from the ramp.
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

class BoostCarController;
class CreateRampObstacles;
class RampLauncher;

class HorizontalGameController : public GameControllerScript {
 public:
  engine::Handle<engine::SceneObject> ramp;        // set in the scene; carries the builder
  engine::Handle<engine::SceneObject> spawnPoint;  // set in the scene
  engine::Handle<BoostCarController> _boostCar;
  engine::Handle<RampLauncher> _launcher;

  void OnFirstFrame() override;
  void OnFrame() override;
  void Init() override;
  bool CheckGameEnd() override;
  void StartLevel() override;
  void ApplyUpgrades() override {}
  void CreateCar(int stageId) override;
  void Launch() override;

  CreateRampObstacles* builder() const;
};

}  // namespace rampline::game
