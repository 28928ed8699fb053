/*
 * Turns consent types and statuses into text, and stored numbers back into statuses. A mask is
 * taken apart by walking kConsentTypeValues, so the order of that array is also the order of the
 * names in the text.
 */
#include "privacy/ConsentTypes.h"

namespace Talvane::Consent {

bool IsSingle(ConsentType type) {
  for (ConsentType single : kConsentTypeValues) {
    if (type == single) return true;
  }
  return false;
}

namespace {
const char* SingleName(ConsentType type) {
  switch (type) {
    case ConsentType::PrivacyPolicy: return "PrivacyPolicy";
    case ConsentType::Analytics: return "Analytics";
    case ConsentType::Profiling: return "Profiling";
    case ConsentType::AdvertisingIdentifier: return "AdvertisingIdentifier";
    case ConsentType::Over16YearsOld: return "Over16YearsOld";
    // ToString passes only entries of kConsentTypeValues, each of which has a case above. A new
    // entry needs a case too, because appending a null pointer to a std::string is undefined.
    default: return nullptr;
  }
}
}  // namespace

std::string ToString(ConsentType type) {
  if (type == ConsentType::None) return "None";
  if (type == ConsentType::All) return "All";
  std::string out;
  for (ConsentType single : kConsentTypeValues) {
    // For 10 this lets through 2 and 8, giving "Analytics | AdvertisingIdentifier".
    if (!Intersects(type, single)) continue;
    if (!out.empty()) out += " | ";
    out += SingleName(single);
  }
  // Bits beyond the five types have no name; they show as their number.
  const auto rest = static_cast<std::uint32_t>(type) & ~31u;
  // For 34 the loop has written "Analytics" and 34 & ~31 leaves 32, so the text becomes "Analytics
  // | 32".
  if (rest != 0) {
    if (!out.empty()) out += " | ";
    out += std::to_string(rest);
  }
  return out;
}

std::string ToString(ConsentStatus status) {
  switch (status) {
    case ConsentStatus::Granted: return "Granted";
    case ConsentStatus::Denied: return "Denied";
    case ConsentStatus::Unknown: break;
  }
  return "Unknown";
}

ConsentStatus StatusFromNumber(long long value) {
  if (value == 1) return ConsentStatus::Granted;
  if (value == 2) return ConsentStatus::Denied;
  return ConsentStatus::Unknown;
}

const std::vector<ConsentState>& ConsentViewResult::ConsentsStates() const {
  // Static, so the reference returned for an error result stays valid after the call.
  static const std::vector<ConsentState> kNone;
  return states_ ? *states_ : kNone;
}

}  // namespace Talvane::Consent
