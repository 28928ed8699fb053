#pragma once
// The cyberpunk level: the hover car speeds off a ramp (turned to face the car)
// through a neon city; distance counts along -z from the ramp, and the run ends
// when the car stops or passes the barrier. It has weather of its own: rain or fog,
// no change of light or sky.
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

class CyberpunkGameController : public GameControllerScript {
 public:
  std::vector<engine::TemplateRef> rampVariant;  // set in the scene, per car variant
  engine::Handle<engine::SceneObject> barrier;   // set in the scene; past it the run ends
  engine::Handle<engine::SceneObject> _lastCar;  // "LastCar" of the placed ramp
  engine::Handle<engine::SceneObject> _ramp;     // the placed ramp

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void Init() override;
  bool CheckGameEnd() override;
  void ApplyUpgrades() override;
  void CreateCar(int stageId) override;
  void SetWeatherConditions() override;
  void RandomizeWeather() override;
};

}  // namespace rampline::game
