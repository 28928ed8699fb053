#pragma once
// The consent answers cross-promotion needs, as the framework sees them. The consent
// service of the privacy layer implements this (registered with the facade, or installed
// with SetAdConsentSource); without one, callers act as the product does when no consent
// service exists. Values and flags match the consent service's own.
#include <memory>

#include "framework/core/Event.h"

namespace Talvane::CrossPromo {

enum class AdConsentStatus { Unknown = 0, Granted = 1, Denied = 2 };

// The consent types, as flags.
enum class AdConsentType {
  None = 0,
  PrivacyPolicy = 1,
  Analytics = 2,
  Profiling = 4,
  AdvertisingIdentifier = 8,
  Over16YearsOld = 16,
};

class IAdConsentSource {
 public:
  virtual ~IAdConsentSource() = default;
  virtual AdConsentStatus GetConsentStatus(AdConsentType type) const = 0;
  // Raised on the main thread when a consent type's answer changes.
  Event<AdConsentType, AdConsentStatus> ConsentChanged;
};

// The facade's service implementing the contract, else the installed one; may be null.
std::shared_ptr<IAdConsentSource> GetAdConsentSource();
void SetAdConsentSource(std::shared_ptr<IAdConsentSource> source);

}  // namespace Talvane::CrossPromo
