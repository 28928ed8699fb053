/*
 * Keeps each consent type under its own integer key in the preference store. SetConsentStatus
 * leaves writing out to SaveConsentStatuses, so several types can be set and then saved once.
 */
#include "privacy/PreferencesConsentStatusData.h"

#include "engine/PreferenceStore.h"
#include "framework/core/ConfigTools.h"
#include "framework/core/Log.h"

namespace Talvane::Consent {

std::string ConsentStatusDataUtility::GetConsentStatusPrefKey(ConsentType type) {
  // The name from ToString is part of the stored key, so changing a name there would leave earlier
  // answers unread.
  return "consent_status_" + ToString(type);
}

PreferencesConsentStatusData::PreferencesConsentStatusData()
    : store_(ConfigTools::PreferenceStore()) {}

ConsentStatus PreferencesConsentStatusData::GetConsentStatus(ConsentType type) {
  if (!store_) return ConsentStatus::Unknown;
  // A key that was never written gives the default 0, which becomes Unknown.
  return StatusFromNumber(store_->GetInt(ConsentStatusDataUtility::GetConsentStatusPrefKey(type), 0));
}

void PreferencesConsentStatusData::SetConsentStatus(ConsentType type, ConsentStatus status) {
  if (!store_) return;
  store_->SetInt(ConsentStatusDataUtility::GetConsentStatusPrefKey(type), static_cast<int>(status));
}

Task<bool> PreferencesConsentStatusData::SaveConsentStatuses() {
  if (!store_) return Task<bool>::FromResult(false);
  store_->Save();
  // Success is judged by whether the store still holds unsaved changes after the save.
  const bool saved = !store_->HasUnsavedChanges();
  if (!saved) Log::Error("PreferencesConsentStatusData could not save consent statuses");
  return Task<bool>::FromResult(saved);
}

}  // namespace Talvane::Consent
