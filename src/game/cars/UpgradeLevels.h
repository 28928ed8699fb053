#pragma once
// The upgrade levels a car reads from the preference store at every use: the
// bought level plus the secret level granted by car unlocks.
namespace rampline::engine {
class PreferenceStore;
}

namespace rampline::game {

// "PowerLevel" + "SecretPowerLevel".
int CurrentEngineLevel(engine::PreferenceStore& prefs);
// "TiresLevel" + "SecretTiresLevel".
int CurrentBoostLevel(engine::PreferenceStore& prefs);
// Whether the "Sound" preference is on (1, the default).
bool SoundOn(engine::PreferenceStore& prefs);

}  // namespace rampline::game
