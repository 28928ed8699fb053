#pragma once
// Consent statuses as one integer per type in the preference store. A save writes the
// store at once and reports whether it worked, so an answer the user gave survives a
// crash right after it.
#include "privacy/IConsentStatusData.h"

namespace rampline::engine {
class PreferenceStore;
}

namespace Talvane::Consent {

class PreferencesConsentStatusData : public IConsentStatusData {
 public:
  // On the framework's preference store.
  PreferencesConsentStatusData();
  explicit PreferencesConsentStatusData(rampline::engine::PreferenceStore* store) : store_(store) {}

  Task<bool> WaitForInitialization() override { return Task<bool>::FromResult(true); }
  ConsentStatus GetConsentStatus(ConsentType type) override;
  void SetConsentStatus(ConsentType type, ConsentStatus status) override;
  Task<bool> SaveConsentStatuses() override;

 private:
  rampline::engine::PreferenceStore* store_;  // not owned; null: nothing is kept
};

}  // namespace Talvane::Consent
