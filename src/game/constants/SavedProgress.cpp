/*
 * Guards arithmetic on saved numbers and tells which type a saved key is read with. The clamped
 * operations detect a result that int cannot hold and answer with the nearest end of its range
 * instead. KnownKeyType compares a key with the fixed names first and then, through IsComposite,
 * with the names that carry numbers. No function here writes to a store or keeps state between
 * calls.
 */
#include "game/constants/SavedProgress.h"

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
  // The view is a copy, so cutting pieces off its front leaves the caller's key alone.
  // "Car12UnlockedLevel3Variant0" loses "Car", "12", "UnlockedLevel", "3", "Variant" and "0" in
  // turn and ends empty, which is a match.
  for (std::string_view literal : literals) {
    if (!key.starts_with(literal)) return false;
    key.remove_prefix(literal.size());
    std::size_t digits = 0;
    while (digits < key.size() && key[digits] >= '0' && key[digits] <= '9') ++digits;
    // Each literal needs at least one digit after it: "CarUnlockedLevel3Variant0" fails here.
    if (digits == 0) return false;
    key.remove_prefix(digits);
  }
  // Leftover characters mean a different key, so "Car12UnlockedLevel3Variant0x" is refused.
  return key.empty();
}

}  // namespace

int AddClamped(int a, int b) {
  int sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // A sum can only overflow when both operands have the same sign, so the sign of b alone tells
  // which end was passed: 2147483000 + 1000 gives kMax.
  return b > 0 ? kMax : kMin;
}

int MultiplyClamped(int a, int b) {
  int product = 0;
  if (!__builtin_mul_overflow(a, b, &product)) return product;
  // An overflowing product has no zero factor, so equal signs mean too large and different signs
  // too small: -65536 * 65536 gives kMin.
  return (a < 0) == (b < 0) ? kMax : kMin;
}

int ClampedFromFloat(float value) {
  // NaN fails both comparisons below and would reach the cast, which is undefined for it.
  if (std::isnan(value)) return 0;
  // 2^31 is the first float above int's range; every float below it converts exactly.
  if (value >= 2147483648.f) return kMax;
  // -2^31 is exactly kMin, so including it here changes nothing for that value and catches
  // everything lower.
  if (value <= -2147483648.f) return kMin;
  return static_cast<int>(value);
}

int ReadStageId(const engine::PreferenceStore& prefs) {
  const int stage = prefs.GetInt(Keys::StageId, 0);
  if (stage >= 0) return stage;
  // Only the returned value is corrected; the store keeps the negative number, so each later read
  // warns again.
  engine::EngineLog::Warning("Saved stage " + std::to_string(stage) +
                             " is below the first stage; playing stage 0");
  return 0;
}

// The comparisons are by content and cover the whole key, so a fixed name with anything added does
// not match its entry.
std::optional<PrefType> KnownKeyType(std::string_view key) {
  for (const char* text : {Keys::ExitTime, Keys::Language, TovikKeys::LastInterstitialTime}) {
    if (key == text) return PrefType::String;
  }
  for (const char* number : {Keys::Version,
                             Keys::StageId,
                             Keys::Level,
                             Keys::Cash,
                             Keys::TiresLevel,
                             Keys::PowerLevel,
                             Keys::CashBonusLevel,
                             Keys::SecretTiresLevel,
                             Keys::SecretPowerLevel,
                             Keys::FakeTiresLevel,
                             Keys::FakePowerLevel,
                             Keys::ShownTiresLevel,
                             Keys::ShownPowerLevel,
                             Keys::ShownCashBonusLevel,
                             Keys::Attempt,
                             Keys::Sound,
                             Keys::Haptics,
                             Keys::WeatherConditions,
                             Keys::FreeCar,
                             TovikKeys::InterstitialPlacementCounter,
                             TovikKeys::FirstIntertitialShown,
                             TovikKeys::RateUsWasShown,
                             TovikKeys::RateUsCounter,
                             TovikKeys::AlreadyRated}) {
    if (key == number) return PrefType::Int;
  }
  if (IsComposite(key, {Keys::ObstaclesOnLevel})) return PrefType::Int;
  // Each saved-car prefix takes exactly one number after it and nothing more.
  for (const char* prefix : Keys::savedCarKey) {
    if (IsComposite(key, {prefix})) return PrefType::Int;
  }
  // The joined text needs a named string because IsComposite receives only views, and this one
  // must stay alive through the calls below. The last pattern reads as this text, a number, "_"
  // and a second number.
  const std::string disabled = std::string(Keys::CarUnlockedDisabled) + "stage_";
  if (IsComposite(key, {"CurrentCarLevel", "Variant"}) ||
      IsComposite(key, {"Car", "UnlockedLevel", "Variant"}) ||
      IsComposite(key, {"Car", "AbleToUnlockLevel", "Variant"}) ||
      IsComposite(key, {disabled, "_"})) {
    return PrefType::Int;
  }
  return std::nullopt;
}

}  // namespace rampline::game::SavedProgress
