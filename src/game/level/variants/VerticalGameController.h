#pragma once
// The vertical level: the boost car drives into a ramp that turns straight up;
// distance is the height it reaches, and the camera swings round as it climbs.
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

class BoostCarController;
class RampLauncher;

class VerticalGameController : public GameControllerScript {
 public:
  static constexpr float kRampScale = 0.7f;
  static constexpr float kEndHeight = 5.f;

  std::vector<engine::TemplateRef> rampVariant;  // set in the scene, per car variant
  int _cameraPhase = 0;
  engine::Handle<engine::SceneObject> spawnPoint;  // set in the scene
  engine::Handle<engine::SceneObject> _ramp;       // "RAMP" of the placed ramp
  engine::Handle<BoostCarController> _boostCar;
  engine::Handle<RampLauncher> _launcher;
  engine::Handle<engine::SceneObject> _placedRamp;

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void Init() override;
  bool CheckGameEnd() override;
  void StartLevel() override;
  void ApplyUpgrades() override {}
  void CreateCar(int stageId) override;
  void Launch() override;

 private:
  void CameraScript();
};

}  // namespace rampline::game
