/*
 * Names ad units for text output and checks that a value is one of the declared units.
 */
#include "framework/crosspromo/CrossPromoTypes.h"

namespace Talvane::CrossPromo {

std::string AdUnitName(AdUnit unit) {
  switch (unit) {
    case AdUnit::EmbeddedSquare: return "EmbeddedSquare";
    case AdUnit::Banner: return "Banner";
    case AdUnit::Interstitial: return "Interstitial";
    case AdUnit::Rewarded: return "Rewarded";
  }
  return std::to_string(static_cast<int>(unit));
}

bool IsKnownAdUnit(AdUnit unit) {
  const int value = static_cast<int>(unit);
  // Relies on the enumerators running from 0 to 3 without gaps.
  return value >= 0 && value <= 3;
}

}  // namespace Talvane::CrossPromo
