#pragma once
// The advertising-identifier consent of this platform: it follows the device's
// tracking flag (allowed: Granted, limited: Denied, no identifier at all: Denied) and
// keeps the derived status in the preference store under its consent key. Made at each
// start, it asks the platform again, so a changed device setting gives a new status and
// one change event. One request is pending at a time and only its first answer counts.
// The status cannot be set by the application.
#include <memory>

#include "privacy/IConsentStatusData.h"

namespace rampline::engine {
class PreferenceStore;
}

namespace Talvane::Consent {

class PlatformAdvertisingIdentifierStatusData : public IAdvertisingIdentifierStatusData {
 public:
  PlatformAdvertisingIdentifierStatusData();
  ~PlatformAdvertisingIdentifierStatusData() override;

  Task<bool> WaitForInitialization() override;
  ConsentStatus GetConsentStatus() override;
  void SetConsentStatus(ConsentStatus status) override;

  bool HasPendingRequest() const;

 private:
  struct Request;
  void RequestAdvertisingIdentifier();
  void Store(ConsentStatus status, const std::shared_ptr<Request>& request);

  rampline::engine::PreferenceStore* store_;  // not owned
  std::shared_ptr<Request> pending_;
  Task<bool> last_ = Task<bool>::FromResult(true);
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace Talvane::Consent
