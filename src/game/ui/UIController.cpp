/*
 * Drives a level's menu, in-level display, popups and end screen by switching authored objects on
 * and off and filling in their texts, while the level's GameControllerScript is handed the
 * decisions and rewards. Init comes before the new-car and end screens, because it stores the
 * level and car variant they use and subscribes the buttons to the level's methods. Video offers
 * go through the app service, whose result returns to the level in a callback. Cash and the
 * haptics setting are read from the saved preferences.
 */
#include "game/ui/UIController.h"

#include <algorithm>

#include "app/AppService.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Transform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/localization/LocalizedTextComponent.h"
#include "game/constants/Constants.h"
#include "game/constants/SavedProgress.h"
#include "game/level/GameControllerScript.h"
#include "game/ui/ButtonGridScript.h"
#include "game/ui/CultureNumber.h"
#include "game/ui/EndScreenAdBonusScript.h"
#include "game/ui/NoAdScript.h"
#include "game/ui/UpdateButtonScript.h"
#include "platform/ApplicationInfo.h"
#include "platform/UrlOpener.h"

namespace rampline::game {
namespace {

using app::AdVariant;
using app::VideoResult;
using engine::SceneObject;
using engine::ui::RectTransform;
using Keys = Constants::SaveKeys;

// Inline sprite tag for a text. SetCashText puts it after the number, DistanceText before it.
constexpr const char* kCashIcon = "<sprite index=0>";

// This and the overloads below accept an empty reference and do nothing, so a scene that lacks an
// optional object still runs.
void SetActive(SceneObject* object, bool active) {
  if (object) object->SetActive(active);
}
void SetActive(const engine::Handle<SceneObject>& object, bool active) {
  SetActive(object.get(), active);
}
// Switches the whole scene object that carries the component, not just the component. Handles to a
// SceneObject pick the non-template overload above, as a SceneObject is acted on directly.
template <class C>
void SetActive(const engine::Handle<C>& component, bool active) {
  if (component) component->sceneObject().SetActive(active);
}

// Passes a missing parent on as null, which SetActive, SetText and SetX all accept, so lookups can
// be nested in those calls without a check.
SceneObject* Child(const engine::Handle<SceneObject>& parent, const char* path) {
  return parent ? parent->Find(path) : nullptr;
}

void SetText(SceneObject* object, const std::string& value) {
  if (!object) return;
  if (auto* text = object->GetComponent<engine::ui::Text>()) text->SetText(value);
}

RectTransform* RectOf(SceneObject* object) {
  return object ? object->GetComponent<RectTransform>() : nullptr;
}

void SetX(SceneObject* object, float x) {
  if (RectTransform* rect = RectOf(object)) rect->anchoredPosition.x = x;
}

// The first parameter of a localized text, as a raw string.
void SetFirstParameter(const engine::Handle<UIController::LocalizedText>& label,
                       const std::string& value) {
  if (!label) return;
  auto& params = label->localizedText.localizedTextParams;
  // A label authored without parameters gets one first, so that index 0 exists.
  if (params.empty()) params.emplace_back();
  // Marks the value as literal text; otherwise a number such as 12 would be treated as the key of
  // a localized string.
  params[0].isValueLocalizedStringKey = false;
  params[0].rawString = value;
  label->MarkDirty();
}

app::AppService* Service() { return app::AppService::Instance(); }

}  // namespace

// ---------------------------------------------------------------------------
// Lifecycle

void UIController::OnCreate() {
  // Init sets the controller; this covers a UI whose level has not called it yet.
  if (!gameController) gameController = engine().FindObjectOfType<GameControllerScript>();
}

// The buttons' listener lists belong to other objects, so the subscriptions are taken back when
// this component goes.
void UIController::OnDestroy() { UnwireButtons(); }

// Acts only on the way into the background and stores the current UTC time in seconds as text; the
// return to the foreground changes nothing.
void UIController::OnApplicationPause(bool paused) {
  if (!paused) return;
  engine().prefs().SetString(Keys::ExitTime, std::to_string(engine().utc().NowSeconds()));
  // The process may be ended while in the background.
  engine().prefs().Save();
}

// Looks the level up again whenever the stored handle is empty. The result can still be null when
// there is no level, so callers test it before use.
GameControllerScript* UIController::Level() {
  if (!gameController) gameController = engine().FindObjectOfType<GameControllerScript>();
  return gameController.get();
}

void UIController::SetCashText(int cash) {
  if (cashLabel) cashLabel->SetText(std::to_string(cash) + kCashIcon);
}

// ---------------------------------------------------------------------------
// Init

void UIController::WireButtons() {
  // Makes a repeated Init harmless: without it, each button would hold two subscriptions and one
  // press would run the level's action twice.
  UnwireButtons();
  engine::Handle<UIController> self(this);
  // Subscribes a call and records how to undo it. The list is kept as a raw pointer into the
  // button that owns it, so the undo step tests the owner's handle first; the owner passed in must
  // be the button holding that list.
  auto wire = [this](engine::CallList& list, std::function<void()> call, auto owner) {
    const int token = list.listeners.Subscribe(std::move(call));
    engine::CallList* target = &list;
    unwire_.push_back([owner, target, token] {
      if (owner) target->listeners.Unsubscribe(token);
    });
  };
  // Wraps a level method without parameters as a button call. The level is looked up at the press,
  // not at wiring time, so the call follows whatever level the controller then holds and does
  // nothing if there is none.
  auto onLevel = [self](void (GameControllerScript::*method)()) {
    return [self, method] {
      if (!self) return;
      if (GameControllerScript* gc = self->Level()) (gc->*method)();
    };
  };
  if (skipButton) {
    if (auto* button = skipButton->GetComponent<engine::ui::Button>()) {
      wire(button->onClick, onLevel(&GameControllerScript::SkipLevel),
           engine::Handle<engine::ui::Button>(button));
    }
  }
  if (startButton) {
    // Reacts to the press itself, not to a completed click, so the run starts as soon as the
    // finger goes down.
    wire(startButton->onPointerDown, onLevel(&GameControllerScript::StartLevel), startButton);
  }
  // The three ways of leaving the end screen share one exit, so whichever of them is showing leads
  // to the same check.
  for (const auto& button : {collectButton, AdCollectButton, nextLevelButton}) {
    if (button)
      wire(button->onClick, onLevel(&GameControllerScript::CheckForWindowsBeforeEnd), button);
  }
  // Written out instead of using onLevel, because NextStage takes an argument.
  if (nextStageButton) {
    wire(
        nextStageButton->onClick,
        [self] {
          if (!self) return;
          if (GameControllerScript* gc = self->Level()) gc->NextStage(true);
        },
        nextStageButton);
  }
  if (SceneObject* later = Child(RateUsScreen, "Background/LaterButton")) {
    if (auto* button = later->GetComponent<engine::ui::Button>()) {
      wire(button->onClick, onLevel(&GameControllerScript::EndLevel),
           engine::Handle<engine::ui::Button>(button));
    }
  }
}

// Clearing the list after running it means a second call finds nothing to undo, so WireButtons and
// OnDestroy may both call it.
void UIController::UnwireButtons() {
  for (auto& undo : unwire_) undo();
  unwire_.clear();
}

void UIController::FindHapticsSwitch() {
  hapticsOff = Child(SettingsScreen, "Vibration/HapticsOFF");
  hapticsOn = Child(SettingsScreen, "Vibration/HapticsON");
}

void UIController::Init(GameControllerScript* gc, int stageId, int levelId, int carVariant) {
  gameController = gc;
  _carVariant = carVariant;
  WireButtons();

  FindHapticsSwitch();
  if (SavedProgress::ReadInt(engine().prefs(), Keys::Haptics, 1) == 0) {
    if (hapticsOff) hapticsOff->SetActive(!hapticsOff->activeSelf());
    if (hapticsOn) hapticsOn->SetActive(!hapticsOn->activeSelf());
  }

  SetCashText(SavedProgress::ReadInt(engine().prefs(), Keys::Cash, 0));
  // Each button receives the controller before its first refresh.
  for (UpdateButtonScript* button : UpgradeButtonScripts()) {
    button->Init(this);
    button->FirstUpdate();
  }

  const bool bonus = Constants::IsBonusLevel(stageId);
  // A bonus level has a fixed target and skips the table. For other stages SceneIndex must give a
  // position inside BaseObstacleCount, as the index is not checked here.
  const int target = bonus ? Constants::GameValues::BonusLevelObstacleCount
                           : Constants::GameValues::BaseObstacleCount[static_cast<size_t>(
                                 Constants::SceneIndex(stageId))];
  if (menuTargetLabel) menuTargetLabel->SetText(" X" + std::to_string(target));
  if (menuTargetImage) {
    // A bonus level without its own picture falls back to the normal one. The native size is
    // applied after the swap, so it is that of the new picture.
    menuTargetImage->sprite =
        bonus && bonusLevelObstacleSprite ? bonusLevelObstacleSprite : obstacleSprite;
    menuTargetImage->SetNativeSize();
  }

  SetFirstParameter(levelLabel, std::to_string(levelId));

  if (bonus) {
    SetActive(mainMenuBottomBar, false);
    SetActive(bonusLevelText, true);
  }
  app::AppService* service = Service();
  // A missing Attempt key stands for a first launch. The bar and the cross promotion are hidden
  // only when the service says so; without a service they stay as authored.
  if (service && !service->ShowUpgradeButtonsOnFirstLaunch() &&
      !engine().prefs().HasKey(Keys::Attempt)) {
    SetActive(mainMenuBottomBar, false);
    SetActive(mainMenuCrossPromo, false);
  }

  // The settings menu's spare slot goes once, and the block below moves up into it.
  SceneObject* lastCenter = Child(SettingsScreen, "SettingsMenu/LastCenter");
  SceneObject* bottom = Child(SettingsScreen, "SettingsMenu/Bottom");
  // The flag guards the += below: with a slot 120 units high, a second Init would otherwise lift
  // the block by 240 instead of 120.
  if (!settingsMenuArranged_ && lastCenter) {
    settingsMenuArranged_ = true;
    RectTransform* bottomRect = RectOf(bottom);
    RectTransform* slotRect = RectOf(lastCenter);
    if (bottomRect && slotRect) bottomRect->anchoredPosition.y += slotRect->height();
    lastCenter->SetActive(false);
  }
}

// ---------------------------------------------------------------------------
// Main menu and in-level display

void UIController::StartLevel() {
  // The start button is wired to the level's StartLevel, not to this method, which only changes
  // the display.
  SetActive(mainMenuScreen, false);
  SetActive(distLabel, true);
  app::AppService* service = Service();
  // The steering hint needs a service that reports steering as unlocked; without a service it is
  // not switched on.
  if (service && service->SteeringUnlocked()) SetActive(tutorialBar, true);
  if (noAdPopup) noAdPopup->Hide();
  SetActive(skipButton, true);
}

std::string UIController::DistanceText(float dist) {
  // Two decimals are always written, so 12.5 gets a trailing zero and the label's length stays
  // steadier while driving.
  return std::string(kCashIcon) + FormatFixed(dist, 2) + "m";
}

void UIController::UpdateDist(float dist) {
  if (distLabel) distLabel->SetText(DistanceText(dist));
}

void UIController::CarTookOff() { HideTutorialBar(); }

void UIController::HideTutorialBar() { SetActive(tutorialBar, false); }

// ---------------------------------------------------------------------------
// New-car screen

void UIController::ShowNewCarScreen(int carID) {
  SceneObject* carImage = Child(NewCarUnlockedScreen, "Background/CarImage");
  const auto variant = static_cast<size_t>(_carVariant);
  // The sign is tested as well as the size, because a negative variant cast to size_t becomes a
  // huge number. The list must also be non-empty, or the clamp below would get an upper limit
  // under its lower one.
  if (carImage && _carVariant >= 0 && variant < carToUnlockSprites.size() &&
      !carToUnlockSprites[variant].sprites.empty()) {
    const auto& pictures = carToUnlockSprites[variant].sprites;
    // Car numbers start at 1 and pictures at 0. With three pictures, car 1 uses index 0 and car 5
    // is held at index 2, the last one.
    const int index = std::clamp(carID - 1, 0, static_cast<int>(pictures.size()) - 1);
    if (auto* image = carImage->GetComponent<engine::ui::Image>()) {
      image->sprite = pictures[static_cast<size_t>(index)];
      image->SetNativeSize();
      const RectTransform* rect = RectOf(carImage);
      if (rect && rect->width() > 0.f) {
        // Scales the picture to 908 units wide whatever its native size: one 454 units wide gets a
        // scale of 2, in height as well. The width is read after SetNativeSize, so it belongs to
        // the new picture.
        carImage->transform().SetLocalScale(engine::Vec3(908.f / rect->width()));
      }
    }
  }
  SetActive(NewCarUnlockedScreen, true);
  // The popup owns the screen: the run's skip button and distance would only show
  // through its dim half there (the distance returns with the end screen).
  SetActive(skipButton, false);
  if (distLabel) SetActive(&distLabel->sceneObject(), false);

  app::AppService* service = Service();
  const int freeCar = SavedProgress::ReadInt(engine().prefs(), Keys::FreeCar, 0);
  // The collect button replaces the video button when the placement is off or no free car has been
  // recorded. In the second case the flag is set at once, so later screens offer the video while
  // its placement is active.
  if (!(service && service->IsVideoPlacementActive(AdVariant::NEW_CAR)) || freeCar == 0) {
    SetActive(Child(NewCarUnlockedScreen, "Background/VideoButton"), false);
    SetActive(Child(NewCarUnlockedScreen, "Background/CollectButton"), true);
    if (freeCar == 0) engine().prefs().SetInt(Keys::FreeCar, 1);
  }
}

void UIController::HideNewCarScreen() {
  SetActive(NewCarUnlockedScreen, false);
  // Brings back only the distance; the skip button stays hidden because the run is over.
  if (distLabel) SetActive(&distLabel->sceneObject(), true);
}

void UIController::ShowAdForCar(bool isFree) {
  GameControllerScript* gc = Level();
  if (!gc) return;
  app::AppService* service = Service();
  // A free car, or a placement that is off, is granted at once as if a video had finished. Past
  // this test the service is known to exist, so the branches below use it unchecked.
  if (isFree || !(service && service->IsVideoPlacementActive(AdVariant::NEW_CAR))) {
    gc->GiveNewCar(VideoResult::Finished);
  } else if (!service->VideoAdReady(AdVariant::NEW_CAR)) {
    ShowNoAd();
  } else {
    // The result may arrive after the level has gone, so the callback keeps a handle and tests it
    // instead of holding the raw pointer.
    engine::Handle<GameControllerScript> level(gc);
    service->ShowVideoAd(AdVariant::NEW_CAR, [level](VideoResult result) {
      if (level) level->GiveNewCar(result);
    });
  }
}

void UIController::SkipNewCar() {
  if (GameControllerScript* gc = Level()) {
    gc->AddFreeUpgrades();
    gc->ShowEndScreen();
  }
}

// ---------------------------------------------------------------------------
// End screen

void UIController::ShowEndScreen(int stageId, bool levelUp, int reward, int bonus, int topScore,
                                 int obstaclesPassed, int totalObstacles) {
  const int total = reward + bonus;
  const bool bonusLevel = Constants::IsBonusLevel(stageId);
  // The car grid is filled for normal stages only.
  if (!bonusLevel && endScreeenButttonGrid) {
    endScreeenButttonGrid->PopulateGrid(stageId, _carVariant, this);
  }
  SetActive(skipButton, false);
  SetActive(tutorialBar, false);
  SetFirstParameter(endScreenCashLabel, std::to_string(total));
  // The advert's multiplier works on the same sum the label shows: a reward of 100 with a bonus of
  // 20 gives 120 in both places.
  if (endBonus) endBonus->baseCash = total;
  if (levelUp) {
    SetActive(collectButton, false);
    SetActive(nextLevelButton, true);
    if (AdCollectButton) SetActive(AdCollectButton->sceneObject().parent(), false);
    SetActive(Child(endScreen, "Cup"), true);
    if (bonusLevel) SetActive(Child(endScreen, "Congratulations"), true);
  }
  // The outcome in words, so that a full bar of obstacles without the finish does
  // not read as a win: a won bonus level already says so with its congratulations.
  SetActive(Child(endScreen, "Outcome/Won"), levelUp && !bonusLevel);
  SetActive(Child(endScreen, "Outcome/Lost"), !levelUp);
  SetActive(Child(endScreen, "Outcome/Reason"), !levelUp);
  SetActive(Child(endScreenProgressBar, "Finish/Reached"), levelUp);
  SetActive(Child(endScreenProgressBar, "Finish/Missed"), !levelUp);
  LayoutProgressBar(obstaclesPassed, totalObstacles, topScore, stageId);
  // Opened last, when the texts, outcome and bar are already set.
  SetActive(endScreen, true);
}

// Places everything on the bar by its X position between two marker children. Without both markers
// there is no scale to work from, so the bar keeps its authored layout and a warning is logged.
void UIController::LayoutProgressBar(int obstaclesPassed, int totalObstacles, int topScore,
                                     int stageId) {
  if (!endScreenProgressBar) return;
  SceneObject* bar = endScreenProgressBar.get();
  const RectTransform* startRect = RectOf(bar->Find("PoczatekPaska"));
  const RectTransform* endRect = RectOf(bar->Find("KoniecPaska"));
  if (!startRect || !endRect) {
    engine::EngineLog::Warning("UIController: the progress bar has no start or end");
    return;
  }
  const float start = startRect->anchoredPosition.x;
  const float end = endRect->anchoredPosition.x;
  // A level without obstacles shows an empty bar rather than dividing by zero; more than
  // the total (a bonus level run past its target) is drawn at the bar's end, not beyond
  // it and off the screen; the counter still says how many.
  auto along = [&](int count) {
    if (totalObstacles <= 0) return start;
    const int shown = std::clamp(count, 0, totalObstacles);
    // From -300 to 300 with 20 obstacles, 5 passed gives -300 + 600 * 5 / 20 = -150.
    return start + (end - start) * static_cast<float>(shown) / static_cast<float>(totalObstacles);
  };
  const float x = along(obstaclesPassed);
  for (const char* name : {"DolnaKropka", "GornaKropka", "Dymek"}) SetX(bar->Find(name), x);

  SceneObject* lowerMarker = bar->Find("DolnyZnacznik");
  SceneObject* bestMarker = bar->Find("ZnacznikBest");
  // The best score uses the same scale and limits as the current count. With no best yet, both
  // markers are hidden instead of sitting at the start.
  if (topScore >= 1) {
    const float best = along(topScore);
    SetX(lowerMarker, best);
    SetX(bestMarker, best);
  } else {
    SetActive(lowerMarker, false);
    SetActive(bestMarker, false);
  }

  if (RectTransform* fill = RectOf(bar->Find("Wypelnienie"))) {
    // Sets the middle and the width, which assumes a centred pivot: from -300 to -150 the fill
    // sits at -225 and is 150 wide.
    fill->anchoredPosition.x = (start + x) / 2.f;
    fill->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, x - start);
  }

  SceneObject* icon = bar->Find("Dymek/Przeszkoda");
  SceneObject* counter = bar->Find("Dymek/Licznik");
  if (icon) {
    if (auto* image = icon->GetComponent<engine::ui::Image>()) {
      const bool bonus = Constants::IsBonusLevel(stageId);
      image->sprite =
          bonus && bonusLevelEndScreenSprite ? bonusLevelEndScreenSprite : endScreenSprite;
      image->SetNativeSize();
    }
  }
  // Icon, then "X" and the count, as the menu writes the target: the two screens
  // read the same way.
  SetText(counter, "X" + std::to_string(obstaclesPassed));
  // Fetched after the text is set, so preferredWidth below measures the new count.
  auto* counterText = counter ? counter->GetComponent<engine::ui::Text>() : nullptr;
  const RectTransform* iconRect = RectOf(icon);
  if (counterText && iconRect) {
    const float w = counterText->preferredWidth();
    // Centres icon and count as one group with a gap of 30, treating both positions as left edges.
    // For a text 60 wide and an icon 90 wide, iconX is 90: the icon runs from -90 to 0 and the
    // text from 30 to 90.
    const float iconX = (w + iconRect->width() + 30.f) / 2.f;
    SetX(icon, -iconX);
    SetX(counter, iconX - w);
  }
}

void UIController::ShowEndScreenAd() {
  GameControllerScript* gc = Level();
  // The multiplier is read at the press and handed over before the video starts, because
  // GiveBonusCoins runs only later, in the callback.
  if (endBonus && gc) gc->SetBonusCoinsForAd(endBonus->GetRewardMultiplier());
  app::AppService* service = Service();
  if (!service || !service->VideoAdReady(AdVariant::WIN_COINS_MULTIPLIER)) {
    ShowNoAd();
    return;
  }
  engine::Handle<GameControllerScript> level(gc);
  service->ShowVideoAd(AdVariant::WIN_COINS_MULTIPLIER, [level](VideoResult result) {
    if (level) level->GiveBonusCoins(result);
  });
}

// Swaps the other ways to continue for a single button labelled with the reward. That button is
// wired to the same level method as the ones it replaces.
void UIController::ShowGreenCollectButton(int reward) {
  SetActive(collectButton, false);
  SetActive(nextLevelButton, false);
  SetActive(Child(endScreen, "Licznik/AdButton"), false);
  SetActive(AdCollectButton, true);
  if (AdCollectButton) {
    SetText(AdCollectButton->sceneObject().Find("AdReward"), std::to_string(reward) + kCashIcon);
  }
}

void UIController::OnLevelEnd(int cash) {
  SetCashText(cash);
  SetActive(endScreen, false);
}

// ---------------------------------------------------------------------------
// Cash, notice, offline earnings, rate-us, settings

void UIController::UpdateButtons() {
  // Reads the stored amount, so a purchase or reward must be written to the preferences before
  // this is called.
  SetCashText(SavedProgress::ReadInt(engine().prefs(), Keys::Cash, 0));
  for (UpdateButtonScript* button : UpgradeButtonScripts()) button->UpdateButton();
}

void UIController::ShowNoAd() {
  if (noAdPopup) noAdPopup->Show();
}

void UIController::ShowOfflineRewardScreen(int reward) {
  SetText(Child(offlineRewardScreen, "Background/Collect/Coins"),
          std::to_string(reward) + " " + kCashIcon);
  SetActive(offlineRewardScreen, true);
}

void UIController::OfflineCollect(bool videoReward) {
  GameControllerScript* gc = Level();
  if (!gc) return;
  // Collecting without a video pays at once. If a video was asked for but is not ready, only the
  // notice appears and the screen stays open, so the plain collect remains available.
  if (!videoReward) {
    gc->GiveOfflineEarnings(false);
    return;
  }
  app::AppService* service = Service();
  if (!service || !service->VideoAdReady(AdVariant::OFFLINE_REWARD)) {
    ShowNoAd();
    return;
  }
  engine::Handle<GameControllerScript> level(gc);
  service->ShowVideoAd(AdVariant::OFFLINE_REWARD, [level](VideoResult result) {
    if (level) level->GiveOfflineEarningsVideoReward(result);
  });
}

void UIController::HideOfflineRewardScreen() { SetActive(offlineRewardScreen, false); }

void UIController::ShowRateUs(bool safeMode) {
  // Changes the panels only for safe mode; otherwise they keep the state they already have.
  if (safeMode) {
    SetActive(Child(RateUsScreen, "Background/Unsafe"), false);
    SetActive(Child(RateUsScreen, "Background/Safe"), true);
  }
  SetActive(RateUsScreen, true);
}

void UIController::OnRateUsButton() {
  const std::string url = "market://details?id=" + platform::ApplicationIdentifier();
  engine::EngineLog::Info("Review url: " + url);
  // Only a store page that opened counts as rated; a refused link asks again later.
  if (platform::OpenUrl(url)) {
    engine().prefs().SetInt(Constants::TovikSaveKeys::AlreadyRated, 1);
  } else {
    engine::EngineLog::Warning("Review url not opened; the player has not rated");
  }
  // Runs whether or not the store opened, so a refused link cannot leave the player stuck on this
  // screen; the later button ends the level the same way.
  if (GameControllerScript* gc = Level()) gc->EndLevel();
}

void UIController::SwitchHaptics() {
  // Repeats the lookup if Init has not found both icons.
  if (!hapticsOn || !hapticsOff) FindHapticsSwitch();
  if (hapticsOn) hapticsOn->SetActive(!hapticsOn->activeSelf());
  if (hapticsOff) hapticsOff->SetActive(!hapticsOff->activeSelf());
  engine::PreferenceStore& prefs = engine().prefs();
  // A missing value counts as on, so the first switch stores 0. The icons are flipped separately
  // from this value, so both must start in step.
  prefs.SetInt(Keys::Haptics, SavedProgress::ReadInt(prefs, Keys::Haptics, 1) == 1 ? 0 : 1);
}

void UIController::SwitchSettingsScreenActive() {
  if (SettingsScreen) SettingsScreen->SetActive(!SettingsScreen->activeSelf());
}

// Collected afresh on each call. Empty entries and buttons without the script are dropped, which
// lets callers use the pointers without testing them.
std::vector<UpdateButtonScript*> UIController::UpgradeButtonScripts() const {
  std::vector<UpdateButtonScript*> out;
  for (const auto& button : upgradeButtons) {
    if (!button) continue;
    if (auto* script = button->GetComponent<UpdateButtonScript>()) out.push_back(script);
  }
  return out;
}

}  // namespace rampline::game
