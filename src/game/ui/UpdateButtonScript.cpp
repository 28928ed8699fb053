/*
 * Runs one upgrade track from stored preferences: a press either pays with cash or asks for a
 * video, and both routes advance the price level and the displayed level together. BuyUpgrade
 * handles the press, while UpgradeForAd finishes the video route once its result arrives. Both set
 * the upgraded flag, which UpdateBars consumes when the row of bars wraps to empty, starting the
 * flash that OnFrame fades out. Init supplies the controller used for the no-video notice and for
 * refreshing the buttons after a video.
 */
#include "game/ui/UpdateButtonScript.h"

#include "app/AppService.h"
#include "engine/Engine.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game/constants/Constants.h"
#include "game/constants/SavedProgress.h"
#include "game/level/GameControllerScript.h"
#include "game/ui/UIController.h"

namespace rampline::game {
namespace {

using Keys = Constants::SaveKeys;

// Accepts null because Face may find no object at the path.
void SetActive(engine::SceneObject* object, bool active) {
  if (object) object->SetActive(active);
}

}  // namespace

int UpdateButtonScript::PriceForLevel(int level) {
  // Level 2 costs 225 × 2 + 300 = 750.
  return SavedProgress::ClampToInt(225 * static_cast<int64_t>(level) + 300);
}

int UpdateButtonScript::CalculatePrice() const {
  return PriceForLevel(SavedProgress::ReadInt(engine().prefs(), UpgradeKey, 0));
}

void UpdateButtonScript::Init(UIController* ui) { uiController = ui; }

engine::SceneObject* UpdateButtonScript::Face(const char* path) const {
  return sceneObject().Find(path);
}

void UpdateButtonScript::SetPriceText(int price, bool greyed) {
  engine::SceneObject* label = Face("BasicButton/PriceLabel");
  if (!label) return;
  if (auto* text = label->GetComponent<engine::ui::Text>()) {
    // The markup after the number selects the inline sprite: index 1 when greyed, 0 otherwise.
    text->SetText(std::to_string(price) + (greyed ? "<sprite index=1>" : "<sprite index=0>"));
  }
}

void UpdateButtonScript::FirstUpdate() {
  UpdateBars(SavedProgress::ReadInt(engine().prefs(), ShownKey(), 0));
  const int price = CalculatePrice();
  SetPriceText(price, false);
  // Faces are switched only when cash falls short; otherwise they stay as the scene set them.
  // UpdateButton sets both every time.
  if (SavedProgress::ReadInt(engine().prefs(), Keys::Cash, 0) < price) {
    SetActive(Face("BasicButton"), false);
    SetActive(Face("VideoButton"), true);
  }
}

void UpdateButtonScript::UpdateButton() {
  UpdateBars(SavedProgress::ReadInt(engine().prefs(), ShownKey(), 0));
  const bool affordable =
      SavedProgress::ReadInt(engine().prefs(), Keys::Cash, 0) >= CalculatePrice();
  SetActive(Face("BasicButton"), affordable);
  SetActive(Face("VideoButton"), !affordable);
}

// n bars give n + 1 states. With 5 bars, level 5 lights all, level 6 empties the row and level 7
// lights one. An empty list gives level % 1, so the division stays valid.
void UpdateButtonScript::UpdateBars(int level) {
  if (LevelCounter) LevelCounter->SetText(std::to_string(level + 1));
  const int n = static_cast<int>(UpgradeBars.size());
  // A negative level (a hand-edited store) shows an empty row.
  const int lit = level < 0 ? 0 : level % (n + 1);
  if (lit > 0) {
    for (int i = 0; i < n; ++i) {
      if (UpgradeBars[static_cast<size_t>(i)])
        UpgradeBars[static_cast<size_t>(i)]->SetActive(i < lit);
    }
    return;
  }
  for (const auto& bar : UpgradeBars) {
    if (bar) bar->SetActive(false);
  }
  // The flag keeps an empty row from flashing at scene start or on a repeated refresh; only a
  // purchase sets it.
  if (upgraded) {
    Shine();
    upgraded = false;
  }
}

void UpdateButtonScript::BuyUpgrade() {
  engine::PreferenceStore& prefs = engine().prefs();
  const int level = SavedProgress::ReadInt(prefs, UpgradeKey, 0);
  const int cash = SavedProgress::ReadInt(prefs, Keys::Cash, 0);
  // Must be read before the level is raised, so the player pays the price of the level being
  // bought.
  const int price = PriceForLevel(level);
  app::AppService* service = app::AppService::Instance();
  // Not cash - price < 0: a stored cash near the bottom of int would wrap.
  if (cash < price) {
    if (service && service->VideoAdReady(app::AdVariant::FREE_UPGRADE)) {
      // The result may arrive after this button is gone, so the callback holds a handle and tests
      // it instead of capturing this.
      engine::Handle<UpdateButtonScript> self(this);
      service->ShowVideoAd(app::AdVariant::FREE_UPGRADE, [self](app::VideoResult result) {
        if (self) self->UpgradeForAd(result);
      });
    } else if (uiController) {
      uiController->ShowNoAd();
    }
  } else {
    prefs.SetInt(Keys::Cash, cash - price);
    SavedProgress::AddToStored(prefs, UpgradeKey, 1);
    SavedProgress::AddToStored(prefs, ShownKey(), 1);
    const int nextPrice = PriceForLevel(SavedProgress::ReadInt(prefs, UpgradeKey, 0));
    upgraded = true;
    // The purchase is already stored here; without a service only the event is skipped.
    if (service) {
      if (app::ITovikEventManager* events = service->TovikEventManager()) {
        events->Upgrade(std::to_string(SavedProgress::ReadInt(prefs, Keys::StageId, 0)),
                        std::to_string(SavedProgress::ReadInt(prefs, Keys::Level, 0)), UpgradeKey,
                        nextPrice);
      }
    }
    // Greyed if the remaining cash cannot cover the next level: 1000 cash at level 2 leaves 250,
    // short of the next 975.
    SetPriceText(nextPrice, nextPrice > cash - price);
  }
  GameControllerScript::RigidImpactPulse();
}

void UpdateButtonScript::UpgradeForAd(app::VideoResult result) {
  // A video that did not finish grants nothing. A finished one raises both levels and leaves the
  // cash alone.
  if (result != app::VideoResult::Finished) return;
  engine::PreferenceStore& prefs = engine().prefs();
  SavedProgress::AddToStored(prefs, UpgradeKey, 1);
  SavedProgress::AddToStored(prefs, ShownKey(), 1);
  upgraded = true;
  if (uiController) uiController->UpdateButtons();
}

void UpdateButtonScript::OnFrame() {
  if (ShineOverlay) {
    // Opacity follows the time left: 0.15 s of 0.3 s gives 0.5. ShineTime keeps falling below
    // zero, hence the test.
    ShineOverlay->color = {1.f, 1.f, 1.f, ShineTime > 0.f ? ShineTime / StartShineTime : 0.f};
  }
  // Unscaled time lets the flash fade even while game time is slowed or stopped.
  ShineTime -= engine().time().unscaledDeltaTime();
}

}  // namespace rampline::game
