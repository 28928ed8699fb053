#pragma once
// The device locale as the privacy code uses it: a culture (invariant until Initialize
// ran) and a region. Initialize reads the platform's default locale once at start.
#include <string>

#include "framework/localization/CultureInfo.h"

namespace Talvane::Consent {

class SystemLocaleProvider {
 public:
  // Region: the locale's country if it is a valid region, else the runtime's current
  // region. Culture: language-country if valid, else the language alone. Without a
  // platform locale: the runtime's current culture and region.
  static void Initialize();
  static const Localization::CultureInfo& CultureInfo();
  // Two-letter region code ("DE"); empty when unknown.
  static const std::string& RegionInfo();
  // Tests: back to the start state, or a culture of their choice.
  static void Reset();
  static void SetCulture(const Localization::CultureInfo& culture);
};

}  // namespace Talvane::Consent
