/*
 * Builds the two holders of consent statuses in the constructor and sends each later call to one
 * of them by type. Either holder may be missing: its reads then answer Unknown and its writes are
 * dropped, so callers need no null checks. Changes reported by the advertising-identifier source
 * pass through the controller's own event, from the constructor's subscription until the
 * destructor ends it.
 */
#include "privacy/ConsentStatusController.h"

#include <exception>

#include "framework/core/Log.h"
#include "framework/core/ReflectionUtility.h"
#include "framework/core/TypeName.h"

namespace Talvane::Consent {

namespace {

std::shared_ptr<IConsentStatusData> CreateStorage(const std::string& typeName) {
  // Caught by name before the registry lookup, so the log gives the particular reason; the
  // constructor then adds its general error as well.
  if (typeName == ConsentStatusController::kDataServiceStorage) {
    Log::ErrorFormat("{0}", ConsentStatusController::kNoDataService);
    return nullptr;
  }
  // A name the registry doesn't know returns null without a log here, since the constructor
  // reports every null storage.
  const TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(typeName);
  if (!type) return nullptr;
  try {
    return ReflectionUtility::CreateInstance<IConsentStatusData>(*type);
  } catch (const std::exception& failure) {
    // A storage that cannot work in this build says why when it is made.
    Log::ErrorFormat("{0}", failure.what());
    return nullptr;
  }
}

std::shared_ptr<IAdvertisingIdentifierStatusData> CreateAdvertisingIdentifierSource() {
  // The first registered implementation that yields an instance wins, so with several of them the
  // registry's order decides.
  for (const TypeInfo* type :
       ReflectionUtility::GetInheritingTypes(TypeName<IAdvertisingIdentifierStatusData>())) {
    if (auto source = ReflectionUtility::CreateInstance<IAdvertisingIdentifierStatusData>(*type)) {
      return source;
    }
  }
  return nullptr;
}

}  // namespace

ConsentStatusController::ConsentStatusController(const std::string& consentStatusDataTypeName) {
  consentStatusData = CreateStorage(consentStatusDataTypeName);
  if (!consentStatusData) {
    Log::ErrorFormat(
        "{0} could not create instance of '{1}'. Consent statuses won't be saved. Check '{2}'",
        "ConsentStatusController", consentStatusDataTypeName, "ConsentConfigNode");
  }
  advertisingIdentifierStatusData = CreateAdvertisingIdentifierSource();
  if (!advertisingIdentifierStatusData) {
    Log::WarningFormat(
        "{0} could not find implementation of '{1}' for current platform. Status of "
        "AdvertisingIdentifier consent will stay Unknown.",
        "ConsentStatusController", "IAdvertisingIdentifierStatusData");
    return;
  }
  // The handler captures this, and the source is shared and may outlive the controller, so the
  // token is kept for the destructor to unsubscribe with.
  sourceToken_ = advertisingIdentifierStatusData->ConsentStatusChanged.Subscribe(
      [this](ConsentStatus status) {
        ConsentStatusChanged(ConsentType::AdvertisingIdentifier, status);
      });
}

ConsentStatusController::~ConsentStatusController() {
  if (advertisingIdentifierStatusData) {
    advertisingIdentifierStatusData->ConsentStatusChanged.Unsubscribe(sourceToken_);
  }
}

ConsentStatus ConsentStatusController::GetConsentStatus(ConsentType type) {
  if (type == ConsentType::AdvertisingIdentifier) {
    return advertisingIdentifierStatusData ? advertisingIdentifierStatusData->GetConsentStatus()
                                           : ConsentStatus::Unknown;
  }
  return consentStatusData ? consentStatusData->GetConsentStatus(type) : ConsentStatus::Unknown;
}

void ConsentStatusController::SetConsentStatus(ConsentType type, ConsentStatus status) {
  if (type == ConsentType::AdvertisingIdentifier) {
    if (advertisingIdentifierStatusData) advertisingIdentifierStatusData->SetConsentStatus(status);
    return;
  }
  if (consentStatusData) consentStatusData->SetConsentStatus(type, status);
}

// Chains the two waits: the source's completion starts the storage's, and that one completes the
// returned task. Both results are ignored, so the answer is true even when a wait failed. With
// neither holder present the task is already complete on return. The lambdas hold copies of the
// storage pointer and of the completion, not this, so a pending wait doesn't depend on the
// controller's lifetime.
Task<bool> ConsentStatusController::WaitForInitialization() {
  TaskCompletionSource<bool> done;
  auto storage = consentStatusData;
  auto waitStorage = [storage, done](const Task<bool>&) mutable {
    if (!storage) {
      done.TrySetResult(true);
      return;
    }
    storage->WaitForInitialization().ContinueWith(
        [done](const Task<bool>&) mutable { done.TrySetResult(true); });
  };
  if (advertisingIdentifierStatusData) {
    advertisingIdentifierStatusData->WaitForInitialization().ContinueWith(waitStorage);
  } else {
    waitStorage(Task<bool>::FromResult(true));
  }
  return done.task();
}

Task<bool> ConsentStatusController::SaveConsentStatuses() {
  // Without storage nothing can be kept, hence false. The advertising identifier takes no part in
  // a save.
  if (!consentStatusData) return Task<bool>::FromResult(false);
  return consentStatusData->SaveConsentStatuses();
}

}  // namespace Talvane::Consent
