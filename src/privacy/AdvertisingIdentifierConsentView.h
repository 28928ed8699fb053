#pragma once
// The advertising-identifier consent has no dialog on this platform (it follows the
// device's tracking flag): this view answers the states it is given, unchanged, at once.
#include "privacy/IConsentView.h"

namespace Talvane::Consent {

class AdvertisingIdentifierConsentView : public IConsentView {
 public:
  ConsentType SupportedConsentTypes() const override { return ConsentType::AdvertisingIdentifier; }
  Task<ConsentViewResult> Show(const std::vector<ConsentState>& states) override {
    return Task<ConsentViewResult>::FromResult(ConsentViewResult(states));
  }
};

}  // namespace Talvane::Consent
