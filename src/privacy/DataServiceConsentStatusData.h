#pragma once
// Consent statuses as properties of the framework data service's default local
// container. This build has no data service: making one fails with the reason, and the
// consent node names the preference-store class instead.
#include "privacy/IConsentStatusData.h"

namespace Talvane::Consent {

class DataServiceConsentStatusData : public IConsentStatusData {
 public:
  static constexpr const char* kNoDataService =
      "DataServiceConsentStatusData requires Data module that is not installed. Either install "
      "Data module or change '$consentStatusDataTypeName' in '$ConsentConfigNode'.";

  // Throws std::runtime_error with kNoDataService when the framework has no data service.
  DataServiceConsentStatusData();

  Task<bool> WaitForInitialization() override { return Task<bool>::FromResult(true); }
  ConsentStatus GetConsentStatus(ConsentType) override { return ConsentStatus::Unknown; }
  void SetConsentStatus(ConsentType, ConsentStatus) override {}
  Task<bool> SaveConsentStatuses() override { return Task<bool>::FromResult(false); }
};

}  // namespace Talvane::Consent
