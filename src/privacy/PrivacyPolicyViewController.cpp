/*
 * Sorts native messages by operation name: a reported closing raises PopupClosed, on which
 * PrivacyPolicyView completes its request, and an unknown name is only logged.
 */
#include "privacy/PrivacyPolicyViewController.h"

#include "framework/core/Log.h"

namespace Talvane::Consent {

void PrivacyPolicyViewController::OnNativeMessage(std::string_view operation,
                                                  std::string_view argument) {
  if (operation == "NativePopupClosed") {
    NativePopupClosed(std::string(argument));
    return;
  }
  Log::WarningFormat("PrivacyPolicyViewController: unknown native operation '{0}'",
                     std::string(operation));
}

}  // namespace Talvane::Consent
