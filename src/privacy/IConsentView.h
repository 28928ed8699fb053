#pragma once
// A consent dialog: which types it can ask, and Show, which receives the current states
// of the types it is to ask and answers with the new states (or an error).
#include <vector>

#include "privacy/ConsentTask.h"
#include "privacy/ConsentTypes.h"

namespace Talvane::Consent {

class IConsentView {
 public:
  virtual ~IConsentView() = default;
  virtual ConsentType SupportedConsentTypes() const = 0;
  virtual Task<ConsentViewResult> Show(const std::vector<ConsentState>& states) = 0;
};

}  // namespace Talvane::Consent
