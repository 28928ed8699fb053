#pragma once
// The ramp level: the boost car drives down a start ramp, is thrown off at the
// launcher and flies over one course piece (per car variant, or the bonus piece);
// distance counts along -z from the launcher.
#include <vector>

#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {

class BoostCarController;
class RampLauncher;

class RampGameController : public GameControllerScript {
 public:
  static constexpr float kCoursePieceZ = 97.93f;

  std::vector<engine::TemplateRef> obstaclesVariant;  // set in the scene, per car variant
  engine::Handle<engine::SceneObject> spawnPoint;     // set in the scene
  engine::Handle<BoostCarController> _boostCar;
  engine::Handle<RampLauncher> _launcher;
  bool gameStarted = false;                          // not used
  bool gameCompleted = false;                        // set by the ramp finisher; not read
  engine::TemplateRef bonusLevel;                    // set in the scene
  engine::Handle<engine::SceneObject> ramp;          // set in the scene: the start ramp
  engine::Handle<engine::SceneObject> _coursePiece;  // the placed piece

  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;
  void Init() override;
  bool CheckGameEnd() override;
  void StartLevel() override;
  void ApplyUpgrades() override {}
  void CreateCar(int stageId) override;
  void Launch() override;
};

}  // namespace rampline::game
