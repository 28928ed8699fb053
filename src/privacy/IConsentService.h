#pragma once
// The consent service's contract: each single consent type's status, asking the user
// through the configured views, the management view, and a change event per type.
#include "engine/Event.h"
#include "framework/core/CoreService.h"
#include "privacy/ConsentTask.h"
#include "privacy/ConsentTypes.h"

namespace Talvane::Consent {

class IConsentService : public virtual ICoreServiceBase {
 public:
  // Raised once per single type whose status changed; subscribe from any thread.
  rampline::engine::Event<ConsentType, ConsentStatus> ConsentStatusChanged;

  // For a single type its stored status; for a mask or None a warning and Unknown.
  virtual ConsentStatus GetConsentStatus(ConsentType type) = 0;
  // Stores `status` for every single type in `type`; no event, no save.
  virtual void SetConsentStatus(ConsentType type, ConsentStatus status) = 0;
  virtual Task<ConsentViewResult> AskForConsentAsync(ConsentType type) = 0;
  virtual Task<ConsentViewResult> OpenConsentManagementAsync() = 0;
};

}  // namespace Talvane::Consent
