#pragma once
// Arithmetic on saved progress that cannot wrap, and the types of the keys the game keeps.
// A store edited by hand, or a long run of rewards, must never turn cash negative or send
// the player back to a stage below the first.
#include <optional>
#include <string_view>

#include "engine/PreferenceStore.h"

namespace rampline::game::SavedProgress {

// Sums and products that stop at the ends of int instead of wrapping.
int AddClamped(int a, int b);
int MultiplyClamped(int a, int b);
// The float truncated toward zero as an int, held inside int's range (NaN reads as 0).
int ClampedFromFloat(float value);

// The stored "StageId"; a value below 0 reads as 0 with a warning.
int ReadStageId(const engine::PreferenceStore& prefs);

// The type the game reads a key with, or nothing for a key it does not know.
std::optional<engine::PrefType> KnownKeyType(std::string_view key);

}  // namespace rampline::game::SavedProgress
