#include "game/ui/UpgradeButtonSound.h"

#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/constants/GameAudioSource.h"
#include "game/constants/GameSettings.h"

namespace rampline::game {

void UpgradeButtonSound::OnCreate() { button = sceneObject().GetComponent<engine::ui::Button>(); }

void UpgradeButtonSound::OnPointerDown(const engine::ui::PointerEvent& /*event*/) {
  if (!button || !button->IsInteractable()) return;
  const GameSettings& settings = GameSettings::Instance();
  // PlayOneShot2D checks the "Sound" switch and skips a missing clip.
  GameAudioSource::PlayOneShot2D(settings.upgradeButtonClip, settings.audioVolume);
}

}  // namespace rampline::game
