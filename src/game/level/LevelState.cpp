/*
 * Gathers one JSON object from the level controller, the saved preferences, the engine clock and
 * the camera view monitor. Without a controller the stage number comes from the saved progress and
 * the phase is "none", and none of the counters are written, so a reader must test for a key
 * before using it. Both paths finish with AddCameraView, which adds its keys to the same object.
 */
#include "game/level/LevelState.h"

#include "engine/Engine.h"
#include "game/cameras/CameraViewMonitor.h"
#include "game/constants/Constants.h"
#include "game/constants/SavedProgress.h"
#include "game/level/GameControllerScript.h"
#include "game/level/variants/VerticalGameController.h"

namespace rampline::game {

namespace {

// The view monitor's figures are the whole run's, not this level's: every attempt
// loads its scene again.
void AddCameraView(rampline::engine::Engine& engine, nlohmann::json& out) {
  // Without a monitor the camera keys are left out altogether, so a missing key can be told apart
  // from a count of 0.
  const CameraViewMonitor* monitor = CameraViewMonitor::Of(engine);
  if (!monitor) return;
  out["cameraBlockedFrames"] = monitor->blockedFrames();
  out["cameraCheckedFrames"] = monitor->checkedFrames();
  out["cameraBlockedByScene"] = monitor->blockedByScene();
  // Made an array up front, so a run without blocked stretches gives [] and not null.
  nlohmann::json stretches = nlohmann::json::array();
  for (const CameraViewMonitor::Stretch& s : monitor->stretches()) {
    stretches.push_back({{"scene", s.scene},
                         {"frames", {s.firstFrame, s.lastFrame}},
                         {"kind", ToString(s.block.kind)},
                         {"object", s.block.object}});
  }
  out["cameraBlocks"] = std::move(stretches);
}

}  // namespace

nlohmann::json DumpLevelState(rampline::engine::Engine& engine) {
  nlohmann::json out = nlohmann::json::object();
  auto* gc = engine.FindObjectOfType<GameControllerScript>(true);
  if (!gc) {
    out["stage"] = SavedProgress::ReadStageId(engine.prefs());
    out["phase"] = "none";
    AddCameraView(engine, out);
    return out;
  }
  out["stage"] = gc->_stageId;
  out["phase"] = gc->Phase();
  out["levelType"] = ToString(gc->_levelType);
  // This name and the two numbers after it are worked out from _stageId at the time of the dump;
  // the controller's own fields are copied as they stand.
  out["scene"] = Constants::GetSceneName(gc->_stageId);
  out["stageInCycle"] = Constants::StageInCycle(gc->_stageId);
  out["levelShown"] = Constants::LevelNumberShown(gc->_stageId);
  out["_isBonusLevel"] = gc->_isBonusLevel;
  out["_carsVariant"] = gc->_carsVariant;
  out["currentCarId"] = gc->currentCarId;
  out["_levelId"] = gc->_levelId;
  out["_score"] = gc->_score;
  out["_reward"] = gc->_reward;
  out["_totalReward"] = gc->_totalReward;
  out["_coinsCollected"] = gc->_coinsCollected;
  out["_obstaclesPassed"] = gc->_obstaclesPassed;
  out["_levelTarget"] = gc->_levelTarget;
  out["_levelUp"] = gc->_levelUp;
  out["_endScreen"] = gc->_endScreen;
  out["_endCountdown"] = gc->_endCountdown;
  out["_newCarUnlocked"] = gc->_newCarUnlocked;
  out["_newCarID"] = gc->_newCarID;
  out["_offlineBonus"] = gc->_offlineBonus;
  out["_bonusMultiplier"] = gc->_bonusMultiplier;
  // Read from the preferences, 0 if nothing is saved. The cyberpunk level stores its own numbering
  // under the same key (1 rain, 2 fog), so read this figure together with levelType.
  out["weather"] = engine.prefs().GetInt(Constants::SaveKeys::WeatherConditions, 0);
  out["sky"] = gc->_activeSkybox;
  out["timeScale"] = engine.time().timeScale();
  // The cast gives null for the other controllers, so _cameraPhase appears for vertical levels
  // only.
  if (auto* vertical = dynamic_cast<VerticalGameController*>(gc)) {
    out["_cameraPhase"] = vertical->_cameraPhase;
  }
  AddCameraView(engine, out);
  return out;
}

}  // namespace rampline::game
