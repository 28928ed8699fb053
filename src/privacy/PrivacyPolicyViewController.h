#pragma once
// The proxy component on "core_default_pp_tos_view": the native popup reports its
// closing there (NativePopupClosed), and the controller raises PopupClosed.
#include <string>
#include <string_view>

#include "engine/Event.h"
#include "framework/core/NativeProxyUtility.h"

namespace Talvane::Consent {

class PrivacyPolicyViewController : public Utility::NativeProxy {
 public:
  static constexpr const char* kProxyName = "core_default_pp_tos_view";

  rampline::engine::Event<const std::string&> PopupClosed;

  void NativePopupClosed(const std::string& text) { PopupClosed(text); }
  void OnNativeMessage(std::string_view operation, std::string_view argument) override;
};

}  // namespace Talvane::Consent
