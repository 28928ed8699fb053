#include "game/ui/ButtonClickSound.h"

#include "engine/SceneObject.h"
#include "engine/ui/Button.h"
#include "game/constants/GameAudioSource.h"
#include "game/constants/GameSettings.h"

namespace rampline::game {

void ButtonClickSound::OnCreate() {
  button = sceneObject().GetComponent<engine::ui::Button>();
  if (!button) return;
  // Listeners run after the authored calls of the press.
  token_ = button->onClick.listeners.Subscribe([] {
    const GameSettings& settings = GameSettings::Instance();
    // PlayOneShot2D checks the "Sound" switch and skips a missing clip.
    GameAudioSource::PlayOneShot2D(settings.buttonClip, settings.audioVolume);
  });
}

void ButtonClickSound::OnDestroy() {
  if (engine::ui::Button* b = button.get(); b && token_) b->onClick.listeners.Unsubscribe(token_);
  token_ = 0;
}

}  // namespace rampline::game
