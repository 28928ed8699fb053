#pragma once
// The level controller of a course scene: runs one level from scene creation to the
// next scene request. It reads progress, places coin trails and unlock markers,
// freezes the game behind the main menu, counts coins, obstacles and distance, shows
// the end screen, pays cash and advances the stage. The per-scene variants derive
// from it and replace the virtual steps.
#include <memory>
#include <string>
#include <vector>

#include "app/AdTypes.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "game/level/GameObjectArray.h"
#include "game/level/LevelType.h"

namespace rampline::engine {
struct SceneLoadOperation;
}

namespace rampline::game {

class UIController;
class EndTarget;
class NewCarUnlockScript;
class LightPresetSwapper;
class BlinkScript;
class SoundSource;

class GameControllerScript : public engine::Component {
 public:
  // Set in the scene.
  std::vector<GameObjectArray> carPrefabs;  // per car variant; bonus-level car last
  std::vector<engine::Handle<NewCarUnlockScript>> carUnlockObjects;
  std::vector<engine::TemplateRef> coinPaths;  // the straight trail last
  float timeToEnd = 1.5f;
  std::vector<engine::Handle<engine::SceneObject>> confetti;
  engine::Handle<engine::SceneObject> camera;  // carries the orbit camera
  engine::Handle<UIController> uiController;
  engine::Handle<EndTarget> endTarget;

  // State of the level.
  LevelType _levelType = LevelType::Horizontal;
  engine::Handle<engine::SceneObject> _car;
  bool _endCountdown = false;
  float _endTime = 0.f;
  bool _endScreen = false;
  int _reward = 0;
  int _totalReward = 0;
  float _score = 0.f;
  bool _updateScore = true;
  int _obstaclesPassed = 0;
  int _coinsCollected = 0;
  float _finishPosition = 0.f;
  float _startPosition = 0.f;
  bool _levelUp = false;
  int _stageId = 0;
  int _levelId = 0;
  int _levelTarget = 0;
  bool _isBonusLevel = false;
  bool _newCarUnlocked = false;
  int _newCarID = 0;
  int currentCarId = 0;
  bool _addSecretUpgrades = false;
  int _bonusMultiplier = 1;
  int _carsVariant = 0;

  engine::TemplateRef BlinkPrefab;  // set in the scene
  engine::Handle<BlinkScript> blink;
  int _offlineBonus = 0;

  // Weather and sound, set in the scene. Sky materials are content paths.
  std::vector<std::string> skyboxMaterials;  // weather presets 1 to N
  std::string bonusLevelSkybox;
  engine::Handle<LightPresetSwapper> directionalLight;
  engine::Handle<engine::SceneObject> fog;
  engine::Handle<engine::SceneObject> rain;
  std::string ambientSoundsClip;
  engine::Handle<SoundSource> ambientSoundsSource;
  engine::Handle<engine::SceneObject> ShowOnBonusLevel;
  engine::Handle<engine::SceneObject> HideOnBonusLevel;

  // The sky this level chose (empty: the scene's own), for the renderer.
  std::string _activeSkybox;

  // Engine callbacks: the creation, first-frame and per-frame steps.
  void OnCreate() override;
  void OnFirstFrame() override;
  void OnFrame() override;

  // Virtual steps the variants replace.
  virtual void Init();
  virtual bool CheckGameEnd();
  virtual void StartLevel();
  virtual void ApplyUpgrades();
  virtual void CreateCar(int stageId);
  virtual void SetWeatherConditions();
  // Puts the sky the weather chose (`_activeSkybox`, a material path) on the renderer.
  void ApplySky();
  virtual void RandomizeWeather();
  virtual void Launch() {}

  // Called by the course objects and the cars.
  void CoinCollected();
  void ObstaclePassed();
  void TargetHit();
  bool CarUnlockHit(int carID, bool force, bool isLastUnlock);
  void CarTookOff();
  void CarTouchedDown();

  // Called by the UI.
  void ShowEndScreen();
  void SkipLevel();
  void CheckForWindowsBeforeEnd();
  void EndLevel();
  void NextStage(bool resetCash);
  void GiveNewCar(app::VideoResult result);
  void AddFreeUpgrades();
  void SetBonusCoinsForAd(int multiplier) { _bonusMultiplier = multiplier; }
  void GiveBonusCoins(app::VideoResult result);
  void GiveOfflineEarnings(bool videoWatched);
  void GiveOfflineEarningsVideoReward(app::VideoResult result);

  int GetCarId() const { return currentCarId; }
  int GetCarVariant() const { return _carsVariant; }
  LevelType GetLevelType() const { return _levelType; }
  int StageId() const { return _stageId; }

  // The car template index for this level: the bonus car on a bonus level, else the
  // stored choice kept among the player's cars; -1 when the variant has no cars.
  int ChooseCarIndex() const;
  // The car templates of this level's variant (empty when there are none).
  const std::vector<engine::TemplateRef>& CurrentCarTemplates() const;
  // Copies the chosen car template at `at` (with the template's own rotation) and
  // makes it `_car`, with `currentCarId` set; null after an error line when the
  // variant has no cars. Every variant's CreateCar starts here.
  engine::SceneObject* InstantiateCar(const engine::Vec3& at);
  // The orbit camera follows `car`, and the blink effect rides 1 above it.
  void FollowCarWithCameraAndBlink(engine::SceneObject& car);

  // The shared haptic throttle: at most one pulse per 75 ms.
  static bool CheckAndroidVibrationTimeout();
  // Pulses when "Haptics" is 1 and the throttle allows.
  static void LightImpactPulse();
  static void RigidImpactPulse();

  // "menu", "run", "countdown", "newCarScreen", "endScreen" or "leaving".
  std::string Phase() const;
  bool started() const { return _started; }
  // True while a scene load this level asked for is on its way; a load that failed
  // leaves the level able to ask again.
  bool nextSceneRequested() const;

 protected:
  void CollectCash();
  void CheckOfflineEarnings();
  void PlaceCoinTrails();
  void KeepAmbientSound();
  void CreateAmbientSource();
  void LoadLevelScene(const std::string& scene);
  // "SecretPowerLevel" and "SecretTiresLevel" = UpgradesToWin - bought level + offset.
  void SetSecretUpgrades(int upgradesToWin, int offset);

  bool _started = false;
  bool _nextSceneRequested = false;
  std::shared_ptr<engine::SceneLoadOperation> _sceneLoad;
};

}  // namespace rampline::game
