#pragma once
// The level's screen-space interface: main menu, in-level display, new-car screen,
// end screen with its progress bar and reward buttons, offline-earnings, rate-us
// and settings screens, and the no-video notice. The level controller drives it
// through the operations below; its buttons call the level controller back (the
// ones the level needs at once are wired by Init, the rest in the content file).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/ui/Sprite.h"

namespace rampline::engine::ui {
class Text;
class Image;
class Button;
class PointerTrigger;
}  // namespace rampline::engine::ui

namespace Talvane::Localization {
class LocalizedTextComponent;
}

namespace rampline::game {

class GameControllerScript;
class TurboBar;
class UpdateButtonScript;
class ButtonGridScript;
class NoAdScript;
class EndScreenAdBonusScript;

class UIController : public engine::Component {
 public:
  struct SpriteArray {
    std::vector<std::shared_ptr<engine::ui::Sprite>> sprites;
  };
  using LocalizedText = Talvane::Localization::LocalizedTextComponent;

  std::shared_ptr<engine::ui::Sprite> obstacleSprite;
  std::shared_ptr<engine::ui::Sprite> bonusLevelObstacleSprite;  // optional
  std::shared_ptr<engine::ui::Sprite> endScreenSprite;
  std::shared_ptr<engine::ui::Sprite> bonusLevelEndScreenSprite;  // optional
  std::vector<SpriteArray> carToUnlockSprites;  // per car variant, by car number - 1
  engine::Handle<engine::ui::Text> menuTargetLabel;
  engine::Handle<engine::ui::Image> menuTargetImage;
  engine::Handle<engine::SceneObject> mainMenuScreen;
  engine::Handle<engine::SceneObject> mainMenuBottomBar;
  engine::Handle<engine::SceneObject> mainMenuCrossPromo;
  engine::Handle<engine::SceneObject> bonusLevelText;
  engine::Handle<engine::ui::Text> distLabel;
  engine::Handle<engine::ui::Text> cashLabel;
  engine::Handle<ButtonGridScript> endScreeenButttonGrid;
  engine::Handle<engine::SceneObject> endScreen;
  engine::Handle<LocalizedText> endScreenCashLabel;
  engine::Handle<engine::SceneObject> endScreenProgressBar;
  engine::Handle<engine::ui::Button> nextLevelButton;
  engine::Handle<engine::ui::Button> collectButton;
  engine::Handle<engine::ui::Button> AdCollectButton;
  engine::Handle<engine::SceneObject> tutorialBar;
  std::vector<engine::Handle<engine::SceneObject>>
      upgradeButtons;                              // each with an UpdateButtonScript
  engine::Handle<engine::SceneObject> skipButton;  // carries a Button
  engine::Handle<engine::ui::PointerTrigger> startButton;
  engine::Handle<engine::ui::Button> nextStageButton;
  engine::Handle<NoAdScript> noAdPopup;
  engine::Handle<engine::SceneObject> NewCarUnlockedScreen;
  engine::Handle<EndScreenAdBonusScript> endBonus;
  engine::Handle<GameControllerScript> gameController;  // set by Init
  engine::Handle<engine::SceneObject> SettingsScreen;
  engine::Handle<engine::SceneObject> hapticsOn;   // looked up by Init
  engine::Handle<engine::SceneObject> hapticsOff;  // looked up by Init
  int _carVariant = 0;                             // set by Init
  engine::Handle<engine::SceneObject> offlineRewardScreen;
  engine::Handle<engine::SceneObject> RateUsScreen;
  engine::Handle<LocalizedText> levelLabel;
  engine::Handle<TurboBar> turboBar;

  void OnCreate() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

  void Init(GameControllerScript* gc, int stageId, int levelId, int carVariant);
  void StartLevel();
  void UpdateDist(float dist);
  void CarTookOff();
  void HideTutorialBar();
  void ShowNewCarScreen(int carID);
  void HideNewCarScreen();
  void ShowAdForCar(bool isFree);
  void SkipNewCar();
  void ShowEndScreen(int stageId, bool levelUp, int reward, int bonus, int topScore,
                     int obstaclesPassed, int totalObstacles);
  void ShowEndScreenAd();
  void ShowGreenCollectButton(int reward);
  void OnLevelEnd(int cash);
  void UpdateButtons();
  void ShowNoAd();
  void ShowOfflineRewardScreen(int reward);
  void OfflineCollect(bool videoReward);
  void HideOfflineRewardScreen();
  void ShowRateUs(bool safeMode);
  void OnRateUsButton();
  void SwitchHaptics();
  void SwitchSettingsScreenActive();

  // The upgrade buttons' scripts (buttons without one are skipped).
  std::vector<UpdateButtonScript*> UpgradeButtonScripts() const;
  // Lays out the end screen's progress bar for an attempt.
  void LayoutProgressBar(int obstaclesPassed, int totalObstacles, int topScore, int stageId);
  // The text of the distance display for a distance (the current culture's decimals).
  static std::string DistanceText(float dist);

 private:
  GameControllerScript* Level();
  void SetCashText(int cash);
  void WireButtons();
  void UnwireButtons();
  void FindHapticsSwitch();

  std::vector<std::function<void()>> unwire_;
  bool settingsMenuArranged_ = false;
};

}  // namespace rampline::game

namespace rampline::engine {
template <>
struct FieldCodec<game::UIController::SpriteArray> : StructCodec<game::UIController::SpriteArray> {
  static void Describe(StructFields<game::UIController::SpriteArray>& f) {
    f.Field("sprites", &game::UIController::SpriteArray::sprites);
  }
};
}  // namespace rampline::engine
