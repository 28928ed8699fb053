#pragma once
// The game's fixed tables: the course scenes and the stage-to-scene arithmetic, the
// per-scene values, and the name of every preference key the game and its UI use.
#include <array>
#include <string>
#include <string_view>

#include "app/RemoteParams.h"
#include "app/TovikSaveKeys.h"

namespace rampline::game {

struct Constants {
  static constexpr int kSceneCount = 6;
  // The course scenes in base order.
  static constexpr std::array<const char*, kSceneCount> SceneNames = {
      "Miasteczko-przyciete", "CityStreet-Vertical", "OceanRCJ",
      "CyberpunkCity",        "OceanScene",          "CityStreet"};

  // The scene to load for a stage (remote order applied).
  static std::string GetSceneName(int stageId);
  // The same without the remote order.
  static std::string GetBasicOrderSceneName(int stageId);
  static int GetScenesCount() { return kSceneCount; }

  // Stage arithmetic; stage ids are never negative in play, but a hand-edited store
  // may hold one, so every index is kept inside its table.
  static int StageInCycle(int stageId);
  static int BaseSceneIndex(int stageId);
  static int SceneIndex(int stageId);
  static int LevelNumberShown(int stageId) { return stageId / 2 + 1; }
  static bool IsBonusLevel(int stageId) { return stageId % 2 != 0; }
  // (stageId / 2S) mod variantCount; 0 when there are no variants.
  static int CarVariant(int stageId, int variantCount);
  // Position of a scene name in SceneNames, 0 when it is not there.
  static int SceneNameIndex(std::string_view sceneName);

  struct Version {
    enum class Versions { OldSaves = 0, Retention3 = 1 };
    static constexpr int CurrentVersion = 1;
  };

  using RemoteParamKeys = app::RemoteParamKeys;
  using RemoteParamValues = app::RemoteParamValues;
  using TovikSaveKeys = app::TovikSaveKeys;

  struct GameValues {
    static constexpr std::array<int, kSceneCount> BaseObstacleCount = {9, 10, 14, 9, 9, 9};
    static constexpr std::array<int, kSceneCount> UpgradesToWin = {12, 8, 10, 8, 18, 24};
    static constexpr std::array<int, kSceneCount> CarCount = {3, 3, 4, 3, 4, 4};
    static constexpr int UpgradesPerStage = 20;
    static constexpr int CoinValue = 10;
    static constexpr int CyberpunkWeatherVariants = 3;
    static constexpr int AndroidVibrationTimeoutMs = 75;
    // Obstacles of a bonus level (horizontal variant, course builder, main menu).
    static constexpr int BonusLevelObstacleCount = 12;
  };

  struct SaveKeys {
    static constexpr const char* Version = "Version";
    static constexpr const char* StageId = "StageId";
    static constexpr const char* Level = "Level";
    static constexpr const char* Cash = "Cash";
    static constexpr const char* TiresLevel = "TiresLevel";
    static constexpr const char* PowerLevel = "PowerLevel";
    static constexpr const char* CashBonusLevel = "CashBonusLevel";
    static constexpr const char* SecretTiresLevel = "SecretTiresLevel";
    static constexpr const char* SecretPowerLevel = "SecretPowerLevel";
    static constexpr const char* FakeTiresLevel = "FakeTiresLevel";
    static constexpr const char* FakePowerLevel = "FakePowerLevel";
    static constexpr const char* ShownTiresLevel = "ShownTiresLevel";
    static constexpr const char* ShownPowerLevel = "ShownPowerLevel";
    static constexpr const char* ShownCashBonusLevel = "ShownCashBonusLevel";
    static constexpr const char* Attempt = "Attempt";
    static constexpr const char* Sound = "Sound";
    static constexpr const char* Haptics = "Haptics";
    static constexpr const char* ExitTime = "ExitTime";
    static constexpr const char* WeatherConditions = "WeatherConditions";
    static constexpr const char* Language = "Language";
    static constexpr const char* FreeCar = "FreeCar";
    static constexpr const char* ObstaclesOnLevel = "ObstaclesOnLevel";
    static constexpr const char* CarUnlockedDisabled = "CarUnlockedDisabled";

    // First-format car choice prefix per base scene index (followed by the variant).
    static constexpr std::array<const char*, kSceneCount> savedCarKey = {
        "Stage0Car", "StageCityVertical", "OceanRCJ", "CyberpunkCity", "Stage1Car", "Stage2Car"};

    // "CurrentCarLevel" i "Variant" v
    static std::string GetCurrentCarSaveKey(std::string_view scene, int variant);
    // "Car" c "UnlockedLevel" i "Variant" v
    static std::string GetCarUnlockedSaveKey(std::string_view scene, int variant, int carId);
    // "Car" c "AbleToUnlockLevel" i "Variant" v
    static std::string GetCarAbleToUnlockSaveKey(std::string_view scene, int variant, int carId);
    // "ObstaclesOnLevel" + stageId
    static std::string GetObstaclesOnLevelKey(int stageId);
  };
};

}  // namespace rampline::game
