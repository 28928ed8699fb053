#pragma once
// The settings screen's privacy-policy and terms-of-service buttons: a press opens
// the matching address for the device language in the system's browser.
#include "engine/Component.h"
#include "engine/FieldCodec.h"

namespace rampline::game {

class PrivacyPolicyButton : public engine::Component {
 public:
  enum class ButtonType { PrivacyPolicy = 0, TermsOfService = 1 };

  ButtonType type = ButtonType::PrivacyPolicy;

  void OnButtonClick();
};

}  // namespace rampline::game

namespace rampline::engine {
template <>
struct EnumNames<game::PrivacyPolicyButton::ButtonType> {
  static constexpr std::array<std::pair<const char*, game::PrivacyPolicyButton::ButtonType>, 2>
      kNames{{
          {"PrivacyPolicy", game::PrivacyPolicyButton::ButtonType::PrivacyPolicy},
          {"TermsOfService", game::PrivacyPolicyButton::ButtonType::TermsOfService},
      }};
};
}  // namespace rampline::engine
