#pragma once
// Registers the privacy classes with the framework's type registry: the consent service
// and the application metadata service (framework services), the consent views and the
// status storage classes that the "consent" node names. Idempotent.
namespace Talvane::Consent {

void RegisterPrivacyTypes();

}  // namespace Talvane::Consent
