#pragma once
// Arithmetic on saved progress that cannot wrap, and the types of the keys the game keeps.
// A store edited by hand, or a long run of rewards, must never turn cash negative or send
// the player back to a stage below the first.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PreferenceStore.h"

namespace rampline::game::SavedProgress {

// Sums and products that stop at the ends of int instead of wrapping.
int AddClamped(int a, int b);
int MultiplyClamped(int a, int b);
// The float truncated toward zero as an int, held inside int's range (NaN reads as 0).
int ClampedFromFloat(float value);

// The stored "StageId"; a value below 0 reads as 0 with a warning.
int ReadStageId(engine::PreferenceStore& prefs);

// The type the game reads a key with, or nothing for a key it does not know.
std::optional<engine::PrefType> KnownKeyType(std::string_view key);

// Upgrade levels (bought, free, first-format and shown) never come near this: twenty
// upgrades a stage would take fifty thousand stages to reach it.
constexpr int kMaxUpgradeLevel = 1'000'000;
// Counters stop one below the top of int, so adding one to a valid count stays in int.
constexpr int kMaxCounter = 2147483646;

// The values the game accepts for an int key it knows, both ends included.
struct IntRange {
  int min = 0;
  int max = 0;
};

// The range of an int key the game knows, or nothing for a key that is not one.
std::optional<IntRange> KnownIntRange(std::string_view key);

// The stored int at `key` as the game may use it: absent reads as `defaultValue`; a value
// outside the key's range reads as the nearest valid one, with one warning line, and that
// value replaces it in the store (saved with the next change) so the warning is not repeated.
int ReadInt(engine::PreferenceStore& prefs, std::string_view key, int defaultValue = 0);

// `value` held inside `key`'s range (int's range for a key without one).
int HeldInRange(std::string_view key, int64_t value);

// Reads `key`, adds `by` in 64 bits, stores the sum held inside the key's range and returns it.
int AddToStored(engine::PreferenceStore& prefs, std::string_view key, int64_t by);

// Why the game would not take the text `value` at a key it knows, or empty when it would (and
// for keys it does not know): an int outside the key's range, an "ExitTime" that is no
// non-negative whole number of seconds, a "Language" that is not one of `languages`
// (compared without regard to case; empty means none chosen; an empty list checks nothing).
std::string RefusedValue(std::string_view key, std::string_view value,
                         const std::vector<std::string>& languages);

// A 64-bit figure held at the ends of int.
int ClampToInt(int64_t value);

}  // namespace rampline::game::SavedProgress
