#pragma once
// Stand-in for the publisher's native privacy popup ("com.ardenza.privacy.PrivacyPopup"),
// behind its two static calls. It is a modal panel on a canvas above every other (also
// in headless runs, so an input script can press "PrivacyPopup/Panel/Accept"): title,
// body, the terms and privacy link buttons, and the accept button. Escape, or a press on
// the backdrop, shows the cancel message and keeps it open. Accepting closes it and
// sends NativePopupClosed to "core_default_pp_tos_view". When configured to pause, the
// game is told it is paused while the panel is open. Headless runs accept after the
// "privacyPopup" setting "acceptAfterSeconds" (default 1; below 0: never). Links open
// through the platform's URL opener, only when they are http(s). Every call is recorded
// with its arguments in "standins/privacyPopup.jsonl".
#include <functional>
#include <string>

namespace rampline::platform {

class PrivacyPopupStandin {
 public:
  static constexpr const char* kClassName = "com.ardenza.privacy.PrivacyPopup";
  static constexpr const char* kObjectName = "PrivacyPopup";
  static constexpr const char* kCloseReceiver = "core_default_pp_tos_view";

  static void Install();
  // Turns a text into the form the panel draws (right-to-left shaping, for one); the
  // identity when none is set.
  static void SetTextShaper(std::function<std::string(const std::string&)> shaper);
  static bool IsOpen();
};

}  // namespace rampline::platform
