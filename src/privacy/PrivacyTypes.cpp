/*
 * Fills the type registry so that views and status holders can be created by name or found by
 * interface, then declares the two services and their start order.
 */
#include "privacy/PrivacyTypes.h"

#include "framework/core/Core.h"
#include "framework/core/ReflectionUtility.h"
#include "privacy/AdvertisingIdentifierConsentView.h"
#include "privacy/ApplicationMetadataService.h"
#include "privacy/ConsentService.h"
#include "privacy/PlatformAdvertisingIdentifierStatusData.h"
#include "privacy/PreferencesConsentStatusData.h"
#include "privacy/PrivacyPolicyView.h"

namespace Talvane::Consent {

void RegisterPrivacyTypes() {
  ReflectionUtility::Register<IConsentView>();
  ReflectionUtility::Register<PrivacyPolicyView, IConsentView>();
  ReflectionUtility::Register<AdvertisingIdentifierConsentView, IConsentView>();
  ReflectionUtility::Register<IConsentStatusData>();
  // The controller finds this class by its configured name, but the advertising-identifier source
  // by its interface, so the interface argument matters there.
  ReflectionUtility::Register<PreferencesConsentStatusData, IConsentStatusData>();
  ReflectionUtility::Register<IAdvertisingIdentifierStatusData>();
  ReflectionUtility::Register<PlatformAdvertisingIdentifierStatusData,
                              IAdvertisingIdentifierStatusData>();

  Core::RegisterService<ApplicationMetadataService, IApplicationMetadataService>();
  ServiceDeclarations consent;
  // The consent service may show the privacy popup during its own start, and that view reads its
  // addresses from the metadata service.
  consent.initializeAfterServices = {TypeName<IApplicationMetadataService>()};
  Core::RegisterService<ConsentService, IConsentService>(consent);
}

}  // namespace Talvane::Consent
