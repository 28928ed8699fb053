#pragma once
// The consent vocabulary shared by the consent service, its views, its storage and the
// SDK: the five consent types as bit flags, the three statuses, one type's state, and
// what a view answers.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Talvane::Consent {

enum class ConsentType : std::uint32_t {
  None = 0,
  PrivacyPolicy = 1,
  Analytics = 2,
  Profiling = 4,
  AdvertisingIdentifier = 8,
  Over16YearsOld = 16,
  All = 31,
};

constexpr ConsentType operator|(ConsentType a, ConsentType b) {
  return static_cast<ConsentType>(static_cast<std::uint32_t>(a) | static_cast<std::uint32_t>(b));
}
constexpr ConsentType operator&(ConsentType a, ConsentType b) {
  return static_cast<ConsentType>(static_cast<std::uint32_t>(a) & static_cast<std::uint32_t>(b));
}
constexpr ConsentType operator~(ConsentType a) {
  return static_cast<ConsentType>(~static_cast<std::uint32_t>(a) & 31u);
}
constexpr bool Intersects(ConsentType a, ConsentType b) { return (a & b) != ConsentType::None; }
// Every type of `part` is in `whole`.
constexpr bool Contains(ConsentType whole, ConsentType part) { return (whole & part) == part; }
// One of the five named types (not None, not a mask of several).
bool IsSingle(ConsentType type);

enum class ConsentStatus : int { Unknown = 0, Granted = 1, Denied = 2 };

// The five single types in ascending value order.
inline constexpr ConsentType kConsentTypeValues[] = {
    ConsentType::PrivacyPolicy, ConsentType::Analytics, ConsentType::Profiling,
    ConsentType::AdvertisingIdentifier, ConsentType::Over16YearsOld};

// "PrivacyPolicy", "Analytics | AdvertisingIdentifier", "None", "All".
std::string ToString(ConsentType type);
std::string ToString(ConsentStatus status);
// A stored number outside 0..2 reads as Unknown.
ConsentStatus StatusFromNumber(long long value);

// The members are the given `ConsentType` and `ConsentStatus`, in member case: C++ does
// not let a member share its type's name.
struct ConsentState {
  ConsentType consentType = ConsentType::None;  // a single type
  ConsentStatus consentStatus = ConsentStatus::Unknown;
  friend bool operator==(const ConsentState&, const ConsentState&) = default;
};

// A view's answer: an error text, or the new states (none when there is an error).
class ConsentViewResult {
 public:
  explicit ConsentViewResult(std::vector<ConsentState> states) : states_(std::move(states)) {}
  static ConsentViewResult FromError(std::string error) {
    ConsentViewResult result({});
    result.error_ = std::move(error);
    result.states_.reset();
    return result;
  }
  // Empty means success.
  const std::string& Error() const { return error_; }
  bool HasError() const { return !error_.empty(); }
  // Empty when there is an error.
  const std::vector<ConsentState>& ConsentsStates() const;

 private:
  std::string error_;
  std::optional<std::vector<ConsentState>> states_;
};

}  // namespace Talvane::Consent
