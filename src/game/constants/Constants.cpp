/*
 * Maps an endlessly growing stage id onto the scene tables and builds the preference keys for cars
 * and obstacles. Two stages in a row share a scene, so a cycle is 12 stages long, and each
 * completed cycle moves on to the next car variant.
 */
#include "game/constants/Constants.h"

#include "game/constants/SceneOrderManager.h"

namespace rampline::game {
namespace {

// Non-negative remainder, so a negative stage still lands inside the tables.
int Mod(int value, int divisor) {
  // The remainder takes the sign of the value in C++: -1 % 12 is -1, which becomes 11.
  const int r = value % divisor;
  return r < 0 ? r + divisor : r;
}

}  // namespace

int Constants::StageInCycle(int stageId) { return Mod(stageId, 2 * kSceneCount); }

// Stage 15 is 3 in its cycle, which gives scene 1.
int Constants::BaseSceneIndex(int stageId) { return StageInCycle(stageId) / 2; }

int Constants::SceneIndex(int stageId) {
  const int index = SceneOrderManager::GetChangedOrder(BaseSceneIndex(stageId));
  // The order comes from outside this table, so an index that does not fit falls back to the first
  // scene.
  return (index >= 0 && index < kSceneCount) ? index : 0;
}

int Constants::CarVariant(int stageId, int variantCount) {
  if (variantCount <= 0) return 0;
  // With 3 variants, stages 0 to 11 give 0, 12 to 23 give 1, and stage 36 starts again at 0.
  return Mod(stageId / (2 * kSceneCount), variantCount);
}

std::string Constants::GetSceneName(int stageId) { return SceneNames[SceneIndex(stageId)]; }

std::string Constants::GetBasicOrderSceneName(int stageId) {
  return SceneNames[BaseSceneIndex(stageId)];
}

int Constants::SceneNameIndex(std::string_view sceneName) {
  for (int i = 0; i < kSceneCount; ++i) {
    if (sceneName == SceneNames[i]) return i;
  }
  return 0;
}

std::string Constants::SaveKeys::GetCurrentCarSaveKey(std::string_view scene, int variant) {
  // The key holds the scene's position in SceneNames, as in "CurrentCarLevel2Variant1", so
  // reordering that table would attach saved choices to other scenes. An unknown scene name shares
  // the keys of scene 0.
  return "CurrentCarLevel" + std::to_string(SceneNameIndex(scene)) + "Variant" +
         std::to_string(variant);
}

std::string Constants::SaveKeys::GetCarUnlockedSaveKey(std::string_view scene, int variant,
                                                       int carId) {
  return "Car" + std::to_string(carId) + "UnlockedLevel" + std::to_string(SceneNameIndex(scene)) +
         "Variant" + std::to_string(variant);
}

std::string Constants::SaveKeys::GetCarAbleToUnlockSaveKey(std::string_view scene, int variant,
                                                           int carId) {
  return "Car" + std::to_string(carId) + "AbleToUnlockLevel" +
         std::to_string(SceneNameIndex(scene)) + "Variant" + std::to_string(variant);
}

std::string Constants::SaveKeys::GetObstaclesOnLevelKey(int stageId) {
  return std::string(ObstaclesOnLevel) + std::to_string(stageId);
}

}  // namespace rampline::game
