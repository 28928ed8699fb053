/*
 * Keeps stored progress numbers inside the ranges the game can use. KnownIntRange maps a key's
 * name to its range, and reading, adding, type lookup and the check of typed text all rest on it,
 * so a key added there is covered by each of them. Reading is not passive: an out-of-range value
 * is logged and replaced in the store. The arithmetic helpers stop at the ends of int, and the
 * only lasting state is the preference store the caller passes in.
 */
#include "game/constants/SavedProgress.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

#include "engine/EngineLog.h"
#include "game/constants/Constants.h"

namespace rampline::game::SavedProgress {
namespace {

using Keys = Constants::SaveKeys;
using TovikKeys = Constants::TovikSaveKeys;
using engine::PrefType;

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Whether `key` is each literal followed by decimal digits, in order (the composite keys:
// "Car" c "UnlockedLevel" i "Variant" v is {"Car", "UnlockedLevel", "Variant"}).
bool IsComposite(std::string_view key, std::initializer_list<std::string_view> literals) {
  // The key is eaten from the front: "Car2UnlockedLevel13Variant0" loses "Car", "2",
  // "UnlockedLevel", "13", "Variant" and "0", and matches because nothing is left.
  // "Car2UnlockedLevel" fails, as every literal needs at least one digit after it.
  for (std::string_view literal : literals) {
    if (!key.starts_with(literal)) return false;
    key.remove_prefix(literal.size());
    std::size_t digits = 0;
    while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') ++digits;
    if (digits == 0) return false;
    key.remove_prefix(digits);
  }
  return key.empty();
}

}  // namespace

int AddClamped(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // A sum can overflow only when both operands have the same sign, so the sign of `b` alone tells
  // which end was passed.
  return b > 0 ? kMax : kMin;
}

int MultiplyClamped(int a, int b) {
  int product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  // An overflowing product has no zero factor, so equal signs mean the top end: -70000 times
  // -70000 gives kMax, 70000 times -70000 gives kMin.
  return (a < 0) == (b < 0) ? kMax : kMin;
}

int ClampedFromFloat(float value) {
  if (std::isnan(value)) return 0;
  // 2^31 is the first float above int's range; every float below it converts exactly.
  if (value >= 2147483648.f) return kMax;
  // Casting a float outside int's range is undefined, so both ends are settled before the cast.
  // -2^31 itself fits and equals kMin.
  if (value <= -2147483648.f) return kMin;
  return static_cast<int>(value);
}

int ClampToInt(int64_t value) {
  if (value > kMax) return kMax;
  if (value < kMin) return kMin;
  return static_cast<int>(value);
}

int ReadStageId(engine::PreferenceStore& prefs) { return ReadInt(prefs, Keys::StageId, 0); }

std::optional<IntRange> KnownIntRange(std::string_view key) {
  constexpr IntRange kSwitch{0, 1};
  constexpr IntRange kLevel{0, kMaxUpgradeLevel};
  constexpr IntRange kCount{0, kMaxCounter};
  // Car indices name a car of a scene's grid; no scene offers more than this many.
  int carCount = 0;
  // The largest count over the scenes sets one shared limit: if it were 12, indices 0 to 11 would
  // pass for every scene.
  for (int n : Constants::GameValues::CarCount) carCount = std::max(carCount, n);
  const IntRange carIndex{0, carCount - 1};

  if (key == Keys::Version) return IntRange{0, Constants::Version::CurrentVersion};
  if (key == Keys::Cash) return IntRange{0, kMax};
  for (const char* counter : {Keys::StageId, Keys::Attempt, Keys::WeatherConditions,
                              TovikKeys::InterstitialPlacementCounter, TovikKeys::RateUsCounter}) {
    if (key == counter) return kCount;
  }
  for (const char* level :
       {Keys::Level, Keys::TiresLevel, Keys::PowerLevel, Keys::CashBonusLevel,
        Keys::SecretTiresLevel, Keys::SecretPowerLevel, Keys::FakeTiresLevel, Keys::FakePowerLevel,
        Keys::ShownTiresLevel, Keys::ShownPowerLevel, Keys::ShownCashBonusLevel}) {
    if (key == level) return kLevel;
  }
  for (const char* flag :
       {Keys::Sound, Keys::Haptics, Keys::FreeCar, TovikKeys::FirstIntertitialShown,
        TovikKeys::RateUsWasShown, TovikKeys::AlreadyRated}) {
    if (key == flag) return kSwitch;
  }
  if (IsComposite(key, {Keys::ObstaclesOnLevel})) return kCount;
  // The prefix alone is not a match; a number must follow it.
  for (const char* prefix : Keys::savedCarKey) {
    if (IsComposite(key, {prefix})) return carIndex;
  }
  if (IsComposite(key, {"CurrentCarLevel", "Variant"})) return carIndex;
  // The same shape a car unlock marker builds: stage 7 and car 2 end in "stage_3_2", the stage
  // number being halved. The string is a named local because the views in the list point into it.
  const std::string disabled = std::string(Keys::CarUnlockedDisabled) + "stage_";
  if (IsComposite(key, {"Car", "UnlockedLevel", "Variant"}) ||
      IsComposite(key, {"Car", "AbleToUnlockLevel", "Variant"}) ||
      IsComposite(key, {disabled, "_"})) {
    return kSwitch;
  }
  return std::nullopt;
}

std::optional<PrefType> KnownKeyType(std::string_view key) {
  for (const char* text : {Keys::ExitTime, Keys::Language, TovikKeys::LastInterstitialTime}) {
    if (key == text) return PrefType::String;
  }
  // Having a range is what makes a key an int key, so the two lookups cannot disagree.
  if (KnownIntRange(key)) return PrefType::Int;
  return std::nullopt;
}

int HeldInRange(std::string_view key, int64_t value) {
  const std::optional<IntRange> range = KnownIntRange(key);
  if (!range) return ClampToInt(value);
  // Clamping happens in 64 bits and the cast comes last, so a large value cannot wrap on the way:
  // in a 0 to 1 range, 5000000000 becomes 1 and -3 becomes 0.
  return static_cast<int>(std::clamp<int64_t>(value, range->min, range->max));
}

int ReadInt(engine::PreferenceStore& prefs, std::string_view key, int defaultValue) {
  const int stored = prefs.GetInt(key, defaultValue);
  // The default passes through the range too, so a default outside it is also corrected, logged
  // and stored.
  const int held = HeldInRange(key, stored);
  if (held == stored) return stored;
  // Only a key with a range gets here, since any int comes back unchanged for a key without one;
  // that is why the range can be dereferenced unchecked.
  engine::EngineLog::Warning("Saved \"" + std::string(key) + "\" " + std::to_string(stored) +
                             " is outside " + std::to_string(KnownIntRange(key)->min) + ".." +
                             std::to_string(KnownIntRange(key)->max) + "; reading " +
                             std::to_string(held));
  prefs.SetInt(key, held);
  return held;
}

std::string RefusedValue(std::string_view key, std::string_view value,
                         const std::vector<std::string>& languages) {
  const std::string quoted = "\"" + std::string(key) + "\"";
  if (const std::optional<IntRange> range = KnownIntRange(key)) {
    int number = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
    // Text that is not wholly an int, such as "12x" or the too large "3000000000", gets the empty
    // answer here.
    if (ec != std::errc() || end != value.data() + value.size()) return {};  // the type check's
    if (number >= range->min && number <= range->max) return {};
    return quoted + " takes " + std::to_string(range->min) + " to " + std::to_string(range->max) +
           ", not " + std::string(value);
  }
  if (key == Keys::ExitTime) {
    int64_t seconds = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), seconds);
    // The end pointer must reach the end of the text, so "12.5" is refused, as are "-5" and an
    // empty value.
    if (!value.empty() && ec == std::errc() && end == value.data() + value.size() && seconds >= 0) {
      return {};
    }
    return quoted + " takes whole seconds since 1970, not \"" + std::string(value) + "\"";
  }
  if (key == Keys::Language && !value.empty() && !languages.empty()) {
    auto same = [&](const std::string& name) {
      // With both ends given, texts of different length are unequal, so "Eng" does not pass for
      // "English". The casts matter because tolower is undefined for negative char values.
      return std::equal(name.begin(), name.end(), value.begin(), value.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) ==
               std::tolower(static_cast<unsigned char>(b));
      });
    };
    if (std::any_of(languages.begin(), languages.end(), same)) return {};
    std::string offered;
    for (const std::string& name : languages) offered += (offered.empty() ? "" : ", ") + name;
    return quoted + " takes one of " + offered + ", not \"" + std::string(value) + "\"";
  }
  return {};
}

int AddToStored(engine::PreferenceStore& prefs, std::string_view key, int64_t by) {
  // ReadInt repairs the stored value first, so the sum starts from a valid one. Cash of 50 with
  // -80 added is stored as 0, and 2147483640 plus 100 as 2147483647.
  const int sum = HeldInRange(key, static_cast<int64_t>(ReadInt(prefs, key)) + by);
  prefs.SetInt(key, sum);
  return sum;
}

}  // namespace rampline::game::SavedProgress
