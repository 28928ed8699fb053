#include "game/autoplay/AutoplaySystem.h"

#include <cstdio>
#include <iostream>
#include <limits>
#include <memory>

#include "engine/ComponentRegistry.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/ui/Ui.h"
#include "game/constants/Constants.h"
#include "game/constants/SavedProgress.h"
#include "game/level/GameControllerScript.h"
#include "game/ui/UIController.h"
#include "game/ui/UpdateButtonScript.h"
#include "platform/TestAdNetwork.h"
#include "platform/WebViewAdScreen.h"

namespace rampline::game {
namespace {

using Keys = Constants::SaveKeys;

constexpr int kFinger = 0;
// The close buttons of the full-screen adverts, pressed as a player's finger would.
constexpr const char* kTestAdvertClose = "TestAdNetwork/Advert/Close";
constexpr const char* kWebViewPageClose = "CrossPromoWebViews/Page/Close";
constexpr const char* kPrivacyAccept = "PrivacyPopup/Panel/Accept";
constexpr float kPopupReadingSeconds = 1.5f;
// The tracks the bot buys, in the order of the main menu's buttons.
constexpr const char* kTracks[] = {Keys::TiresLevel, Keys::PowerLevel, Keys::CashBonusLevel};

// Used only when there are no upgrade buttons to ask: level 0 costs 300, level 2 costs 225 * 2 +
// 300 = 750.
int PriceAt(int level) { return 225 * level + 300; }

// The purchase as the upgrade button makes it: through the button's own press when
// its type offers one, otherwise by the same preference writes.
void Buy(engine::Engine& engine, UpdateButtonScript* button, const std::string& key, int price) {
  if (button) {
    const engine::ComponentType* type =
        engine::ComponentRegistry::Global().Find("UpdateButtonScript");
    const engine::MethodInfo* press = type ? type->FindMethod("BuyUpgrade") : nullptr;
    if (press && press->arity == 0) {
      press->invoke(*button, engine::Json());
      return;
    }
  }
  auto& prefs = engine.prefs();
  prefs.SetInt(Keys::Cash, SavedProgress::ReadInt(prefs, Keys::Cash, 0) - price);
  SavedProgress::AddToStored(prefs, key, 1);
  SavedProgress::AddToStored(prefs, std::string("Shown") + key, 1);
  prefs.Save();
}

}  // namespace

void InstallAutoplay(engine::Engine& engine) { InstallAutoplay(engine, AutoplayOptions{}); }

void InstallAutoplay(engine::Engine& engine, AutoplayOptions options) {
  // One bot per engine: a second call changes nothing and its options are dropped.
  if (engine.GetSystem<AutoplaySystem>()) return;
  engine.AddSystem(std::make_unique<AutoplaySystem>(std::move(options)));
}

void AutoplaySystem::Print(const std::string& line) const {
  if (options_.output) {
    options_.output(line);
  } else {
    std::cout << line << std::endl;
  }
}

void AutoplaySystem::Hold(engine::Engine& engine, bool down) {
  // Touches are sent only when the state changes, so asking for a hold every frame gives one
  // Began, and the release one Ended.
  if (down == holding_) return;
  const engine::Vec2 at(static_cast<float>(engine.screen().width) * 0.5f,
                        static_cast<float>(engine.screen().height) * 0.3f);
  engine.input().InjectTouch(kFinger, down ? engine::TouchPhase::Began : engine::TouchPhase::Ended,
                             at);
  holding_ = down;
}

bool AutoplaySystem::BuyCheapestUpgrade(engine::Engine& engine, GameControllerScript& level) {
  auto& prefs = engine.prefs();
  const int cash = SavedProgress::ReadInt(prefs, Keys::Cash, 0);
  std::vector<UpdateButtonScript*> buttons;
  if (level.uiController) buttons = level.uiController->UpgradeButtonScripts();
  int bestPrice = std::numeric_limits<int>::max();
  UpdateButtonScript* bestButton = nullptr;
  std::string bestKey;
  if (!buttons.empty()) {
    for (UpdateButtonScript* button : buttons) {
      const int price = button->CalculatePrice();
      if (price <= cash && price < bestPrice) {
        bestPrice = price;
        bestButton = button;
        bestKey = button->UpgradeKey;
      }
    }
  } else {
    for (const char* key : kTracks) {
      const int price = PriceAt(SavedProgress::ReadInt(prefs, key, 0));
      if (price <= cash && price < bestPrice) {
        bestPrice = price;
        bestKey = key;
      }
    }
  }
  if (bestKey.empty()) return false;
  Buy(engine, bestButton, bestKey, bestPrice);
  return true;
}

std::string AutoplaySystem::AttemptLine(engine::Engine& engine, const GameControllerScript& level,
                                        int cashAfter) {
  char distance[32];
  std::snprintf(distance, sizeof distance, "%.2f", static_cast<double>(level._score));
  return "attempt stage=" + std::to_string(level._stageId) + " scene=" + engine.activeSceneName() +
         " n=" + std::to_string(SavedProgress::ReadInt(engine.prefs(), Keys::Attempt, 0)) +
         " distance=" + distance + " coins=" + std::to_string(level._coinsCollected) +
         " obstacles=" + std::to_string(level._obstaclesPassed) +
         " reward=" + std::to_string(level._totalReward) + " cash=" + std::to_string(cashAfter) +
         " target=" + (level._levelUp ? "1" : "0");
}

void AutoplaySystem::LateFrame(engine::Engine& engine) {
  // A first start in a window asks for privacy consent and waits for the player's answer:
  // the bot reads it for a moment, then accepts (headless the popup accepts by itself first).
  if (engine::SceneObject* accept = engine.FindByPath(kPrivacyAccept); accept && accept->activeInHierarchy()) {
    Hold(engine, false);
    popupSeconds_ += engine.time().unscaledDeltaTime();
    if (popupSeconds_ >= kPopupReadingSeconds) engine::ui::PressByPath(engine, kPrivacyAccept);
    return;
  }
  popupSeconds_ = 0.f;
  GameControllerScript* level = engine.FindObjectOfType<GameControllerScript>();
  if (!level || level->nextSceneRequested()) {
    Hold(engine, false);
    return;
  }
  // A full-screen advert takes every touch: a player waits for it to close, and closes it
  // as soon as its countdown has run where it does not close by itself (in a window).
  if (auto* network = engine.GetSystem<platform::TestAdNetwork>(); network && network->onScreen()) {
    Hold(engine, false);
    if (network->closeAwaited()) engine::ui::PressByPath(engine, kTestAdvertClose);
    return;
  }
  if (auto* pages = engine.GetSystem<platform::WebViewAdScreen>(); pages && pages->pageShown()) {
    Hold(engine, false);
    if (pages->closeAwaited()) engine::ui::PressByPath(engine, kWebViewPageClose);
    return;
  }
  if (level != level_.get()) {
    level_ = level;
    reported_ = false;
    runTime_ = 0.f;
  }
  // Wait for the level's first frame (its car and course exist from then on).
  if (!level->_car && !level->started()) return;
  if (!level->started()) {
    Hold(engine, false);
    auto& prefs = engine.prefs();
    if (options_.fixedUpgradeLevel >= 0) {
      prefs.SetInt(Keys::TiresLevel, options_.fixedUpgradeLevel);
      prefs.SetInt(Keys::PowerLevel, options_.fixedUpgradeLevel);
    } else {
      while (BuyCheapestUpgrade(engine, *level)) {
      }
      if (level->uiController) level->uiController->UpdateButtons();
    }
    level->StartLevel();
    return;
  }
  if (level->_endScreen) {
    Hold(engine, false);
    if (reported_) return;
    reported_ = true;
    const int cashAfter = SavedProgress::AddClamped(
        SavedProgress::ReadInt(engine.prefs(), Keys::Cash, 0), level->_totalReward);
    Print(AttemptLine(engine, *level, cashAfter));
    level->CheckForWindowsBeforeEnd();
    // A rate-us screen stops on the way; both of its buttons end the level.
    if (!level->nextSceneRequested()) level->EndLevel();
    return;
  }
  if (level->Phase() == "newCarScreen") {
    // Skip the offered car, as its screen's skip button does.
    level->AddFreeUpgrades();
    level->ShowEndScreen();
    return;
  }
  runTime_ += engine.time().deltaTime();
  if (runTime_ > options_.maxRunSeconds) {
    // Stuck (stopped on the ramp before the launcher, say): the skip button.
    Hold(engine, false);
    reported_ = true;
    Print(AttemptLine(engine, *level, SavedProgress::ReadInt(engine.prefs(), Keys::Cash, 0)) +
          " skipped=1");
    level->SkipLevel();
    return;
  }
  Hold(engine, true);
}

}  // namespace rampline::game
