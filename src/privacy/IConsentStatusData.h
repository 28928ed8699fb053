#pragma once
// Where consent statuses live. IConsentStatusData stores every type but the
// advertising identifier; IAdvertisingIdentifierStatusData follows the platform's
// advertising-identifier tracking flag and cannot be set.
#include <string>

#include "engine/Event.h"
#include "privacy/ConsentTask.h"
#include "privacy/ConsentTypes.h"

namespace Talvane::Consent {

class IConsentStatusData {
 public:
  virtual ~IConsentStatusData() = default;
  virtual Task<bool> WaitForInitialization() = 0;
  virtual ConsentStatus GetConsentStatus(ConsentType type) = 0;
  virtual void SetConsentStatus(ConsentType type, ConsentStatus status) = 0;
  // Completes with whether the statuses reached permanent storage.
  virtual Task<bool> SaveConsentStatuses() = 0;
};

class IAdvertisingIdentifierStatusData {
 public:
  virtual ~IAdvertisingIdentifierStatusData() = default;
  rampline::engine::Event<ConsentStatus> ConsentStatusChanged;
  virtual Task<bool> WaitForInitialization() = 0;
  virtual ConsentStatus GetConsentStatus() = 0;
  virtual void SetConsentStatus(ConsentStatus status) = 0;
};

struct ConsentStatusDataUtility {
  // "consent_status_" and the type's name: consent_status_Analytics.
  static std::string GetConsentStatusPrefKey(ConsentType type);
};

}  // namespace Talvane::Consent
