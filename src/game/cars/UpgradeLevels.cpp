/*
 * Missing keys read as level 0 and as sound on, and the level sums are not capped here: a bought
 * level of 3 with a secret level of 2 gives 5.
 */
#include "game/cars/UpgradeLevels.h"

#include "engine/PreferenceStore.h"
#include "game/constants/Constants.h"

namespace rampline::game {

using Keys = Constants::SaveKeys;

int CurrentEngineLevel(engine::PreferenceStore& prefs) {
  return prefs.GetInt(Keys::PowerLevel, 0) + prefs.GetInt(Keys::SecretPowerLevel, 0);
}

int CurrentBoostLevel(engine::PreferenceStore& prefs) {
  return prefs.GetInt(Keys::TiresLevel, 0) + prefs.GetInt(Keys::SecretTiresLevel, 0);
}

bool SoundOn(engine::PreferenceStore& prefs) { return prefs.GetInt(Keys::Sound, 1) == 1; }

}  // namespace rampline::game
