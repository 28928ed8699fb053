/*
 * Shows one car of the grid as owned, claimable or locked, and handles its press. Init picks the
 * pictures and derives the state from two saved flags; the state then decides what OnClick does.
 * An owned car is chosen at once, while a claimable one goes through a rewarded video and OnAdEnd,
 * which saves the ownership before choosing the car. The save keys are built from scene name,
 * variant and car id, so Init must have stored these before a press.
 */
#include "game/ui/ChangeCarButton.h"

#include "app/AppService.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "game/constants/Constants.h"
#include "game/constants/SavedProgress.h"
#include "game/ui/ButtonGridScript.h"
#include "game/ui/UIController.h"

namespace rampline::game {
namespace {

using Keys = Constants::SaveKeys;

void SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
  if (object) object->SetActive(active);
}

void SetActive(const engine::Handle<engine::ui::Image>& image, bool active) {
  if (image) image->sceneObject().SetActive(active);
}

}  // namespace

void ChangeCarButton::Init(int id, int level, int variant, UIController* uiController) {
  _id = id;
  _level = level;
  _variant = variant;
  _uiController = uiController;

  // A negative scene index becomes a huge size_t here and fails the size check below, ending in
  // the warning instead of a bad access.
  const size_t scene = static_cast<size_t>(Constants::SceneIndex(level));
  const Sprites* sprites = nullptr;
  if (scene < spritesByLevelCarAndVariant.size()) {
    const auto& byVariant = spritesByLevelCarAndVariant[scene].spritesByVariant;
    if (variant >= 0 && static_cast<size_t>(variant) < byVariant.size()) {
      const auto& byCar = byVariant[static_cast<size_t>(variant)].spritesByCarId;
      if (id >= 0 && static_cast<size_t>(id) < byCar.size())
        sprites = &byCar[static_cast<size_t>(id)];
    }
  }
  if (sprites) {
    if (GrayCar) GrayCar->sprite = sprites->off;
    if (ColorCar) ColorCar->sprite = sprites->on;
  } else {
    engine::EngineLog::Warning("ChangeCarButton: no pictures for scene " + std::to_string(scene) +
                               ", variant " + std::to_string(variant) + ", car " +
                               std::to_string(id));
  }

  const std::string sceneName = Constants::GetSceneName(level);
  engine::PreferenceStore& prefs = engine().prefs();
  // Car 0 counts as owned without a saved flag. For the others the unlocked flag wins, and the
  // able-to-unlock flag matters only while it is not 1.
  if (id != 0 &&
      SavedProgress::ReadInt(prefs, Keys::GetCarUnlockedSaveKey(sceneName, variant, id), 0) != 1) {
    if (SavedProgress::ReadInt(prefs, Keys::GetCarAbleToUnlockSaveKey(sceneName, variant, id), 0) !=
        1) {
      SetCarLocked();
    } else {
      SetCarAdUnlock();
    }
    return;
  }
  SetCarUnlocked();
  // Has to follow SetCarUnlocked, which clears the mark through Apply. With nothing saved the
  // current car is 0, so a new player sees car 0 chosen.
  if (SavedProgress::ReadInt(prefs, Keys::GetCurrentCarSaveKey(sceneName, variant), 0) == id) {
    SetActive(CarChosen, true);
  }
}

void ChangeCarButton::Apply(ButtonState newState, bool gray, bool lock, bool adIcon,
                            bool interactable) {
  SetActive(GrayCar, gray);
  SetActive(Lock, lock);
  SetActive(AdIcon, adIcon);
  // Each state change drops the chosen mark; callers that want it set it again afterwards.
  SetActive(CarChosen, false);
  state = newState;
  if (auto* button = sceneObject().GetComponent<engine::ui::Button>()) {
    button->SetInteractable(interactable);
  }
}

void ChangeCarButton::SetCarUnlocked() { Apply(ButtonState::Unlocked, false, false, false, true); }
void ChangeCarButton::SetCarAdUnlock() { Apply(ButtonState::AdUnlock, true, false, true, true); }
void ChangeCarButton::SetCarLocked() { Apply(ButtonState::Locked, true, true, false, false); }
void ChangeCarButton::DisableChosen() { SetActive(CarChosen, false); }

void ChangeCarButton::ChooseThisCar() {
  engine().prefs().SetInt(Keys::GetCurrentCarSaveKey(Constants::GetSceneName(_level), _variant),
                          _id);
  if (_uiController && _uiController->endScreeenButttonGrid) {
    // Clears the mark on the whole grid, this button included, so the own mark is set only after
    // it.
    _uiController->endScreeenButttonGrid->UnmarkButtons();
  }
  SetActive(CarChosen, true);
}

void ChangeCarButton::OnClick() {
  switch (state) {
    case ButtonState::Unlocked:
      ChooseThisCar();
      break;
    case ButtonState::AdUnlock: {
      app::AppService* service = app::AppService::Instance();
      if (!service || !service->VideoAdReady(app::AdVariant::NEW_CAR_END_SCREEN)) {
        if (_uiController) _uiController->ShowNoAd();
        break;
      }
      // The video can outlast this button, for instance when the grid is refilled, so the callback
      // holds a handle and does nothing once the button is gone.
      engine::Handle<ChangeCarButton> self(this);
      service->ShowVideoAd(app::AdVariant::NEW_CAR_END_SCREEN, [self](app::VideoResult result) {
        if (self) self->OnAdEnd(result);
      });
      break;
    }
    case ButtonState::Locked:
      break;
  }
}

void ChangeCarButton::OnAdEnd(app::VideoResult result) {
  // Any result other than a finished video leaves the car claimable, and the player can press
  // again.
  if (result != app::VideoResult::Finished) return;
  engine().prefs().SetInt(
      Keys::GetCarUnlockedSaveKey(Constants::GetSceneName(_level), _variant, _id), 1);
  SetCarUnlocked();
  ChooseThisCar();
}

}  // namespace rampline::game
