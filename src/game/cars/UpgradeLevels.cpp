/*
 * Reads the preference store afresh on each call and keeps nothing, so a changed level or sound
 * setting counts from the next call.
 */
#include "game/cars/UpgradeLevels.h"

#include "engine/PreferenceStore.h"
#include "game/constants/Constants.h"
#include "game/constants/SavedProgress.h"

namespace rampline::game {

using Keys = Constants::SaveKeys;

int CurrentEngineLevel(engine::PreferenceStore& prefs) {
  return SavedProgress::AddClamped(SavedProgress::ReadInt(prefs, Keys::PowerLevel, 0),
                                   SavedProgress::ReadInt(prefs, Keys::SecretPowerLevel, 0));
}

// The boost level comes from the tyre keys.
int CurrentBoostLevel(engine::PreferenceStore& prefs) {
  return SavedProgress::AddClamped(SavedProgress::ReadInt(prefs, Keys::TiresLevel, 0),
                                   SavedProgress::ReadInt(prefs, Keys::SecretTiresLevel, 0));
}

// Only a stored 1 means on; 0 or 2 both mute.
bool SoundOn(engine::PreferenceStore& prefs) {
  return SavedProgress::ReadInt(prefs, Keys::Sound, 1) == 1;
}

}  // namespace rampline::game
