#pragma once
// The consent view of the privacy consents: the native popup in which the user accepts
// the privacy policy and the terms of service with one button. Closing it grants every
// type it was shown for. Only one popup is open at a time across all instances (the
// consent service makes a view per request); a second request gets an error.
#include <memory>
#include <vector>

#include "privacy/IConsentView.h"

namespace Talvane::Consent {

class PrivacyPolicyView : public IConsentView {
 public:
  static constexpr const char* kPopupClass = "com.ardenza.privacy.PrivacyPopup";
  static constexpr const char* kAlreadyOpen = "Can't show multiple consent screens at once";

  ConsentType SupportedConsentTypes() const override {
    return ConsentType::PrivacyPolicy | ConsentType::Analytics | ConsentType::Profiling |
           ConsentType::Over16YearsOld;
  }
  Task<ConsentViewResult> Show(const std::vector<ConsentState>& states) override;

  // Whether a popup of this view is open (any instance).
  static bool IsOpen();

 private:
  struct Pending;
  static std::shared_ptr<Pending>& Open();
};

}  // namespace Talvane::Consent
