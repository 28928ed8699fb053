#include "game/ui/settings/SoundButtonScript.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/constants/Constants.h"
#include "game/constants/GameAudioSource.h"
#include "game/constants/SavedProgress.h"

namespace rampline::game {
namespace {

void ShowFaces(const engine::Handle<engine::SceneObject>& on,
               const engine::Handle<engine::SceneObject>& off, bool soundOn) {
  if (on) on->SetActive(soundOn);
  if (off) off->SetActive(!soundOn);
}

}  // namespace

void SoundButtonScript::OnFirstFrame() {
  // Only an explicit 0 turns the face; any other stored value keeps the authored "on".
  if (SavedProgress::ReadInt(engine().prefs(), Constants::SaveKeys::Sound, 1) == 0)
    ShowFaces(soundOn, soundOff, false);
}

void SoundButtonScript::SwitchSound() {
  engine::PreferenceStore& prefs = engine().prefs();
  const bool wasOn = SavedProgress::ReadInt(prefs, Constants::SaveKeys::Sound, 1) == 1;
  ShowFaces(soundOn, soundOff, !wasOn);
  prefs.SetInt(Constants::SaveKeys::Sound, wasOn ? 0 : 1);
  GameAudioSource::ApplySoundSwitch();
  // A setting the player chose must survive a crash right after the press.
  prefs.Save();
}

bool SoundButtonScript::ShowsSoundOn() const {
  if (soundOn) return soundOn->activeSelf();
  return !(soundOff && soundOff->activeSelf());
}

}  // namespace rampline::game
