#pragma once
// Routes consent statuses: the advertising identifier to the platform's source, every
// other type to the storage class the "consent" node names (made through the type
// registry). Forwards the platform's advertising-identifier changes as its own event.
#include <memory>
#include <string>

#include "engine/Event.h"
#include "privacy/IConsentStatusData.h"

namespace Talvane::Consent {

class ConsentStatusController {
 public:
  // The storage class that keeps statuses in the framework's data service. This build has
  // no data service, so naming it is reported with this error and nothing is stored.
  static constexpr const char* kDataServiceStorage = "Talvane.Consent.DataServiceConsentStatusData";
  static constexpr const char* kNoDataService =
      "DataServiceConsentStatusData requires Data module that is not installed. Either install "
      "Data module or change '$consentStatusDataTypeName' in '$ConsentConfigNode'.";

  explicit ConsentStatusController(const std::string& consentStatusDataTypeName);
  ~ConsentStatusController();
  ConsentStatusController(const ConsentStatusController&) = delete;
  ConsentStatusController& operator=(const ConsentStatusController&) = delete;

  ConsentStatus GetConsentStatus(ConsentType type);
  void SetConsentStatus(ConsentType type, ConsentStatus status);
  // The advertising-identifier source first, then the storage, each when present.
  Task<bool> WaitForInitialization();
  Task<bool> SaveConsentStatuses();

  bool HasStorage() const { return consentStatusData != nullptr; }
  bool HasAdvertisingIdentifierSource() const { return advertisingIdentifierStatusData != nullptr; }

  // (AdvertisingIdentifier, status) when the platform reports a new tracking state.
  rampline::engine::Event<ConsentType, ConsentStatus> ConsentStatusChanged;

 private:
  std::shared_ptr<IConsentStatusData> consentStatusData;
  std::shared_ptr<IAdvertisingIdentifierStatusData> advertisingIdentifierStatusData;
  int sourceToken_ = 0;
};

}  // namespace Talvane::Consent
