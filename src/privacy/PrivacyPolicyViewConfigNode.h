/*
 * Holds the popup's settings with a default for each, and ties each one to its name in the
 * configuration document through JsonFields. PrivacyPolicyView reads the node on each Show and
 * takes either the key members, looked up through the localization service, or the text members as
 * they stand. It also builds a node of its own when there is no configuration, so the defaults
 * have to make a complete popup by themselves.
 */
#pragma once
// The "core.default_pp_screen" node: whether the popup pauses the game, whether its
// texts come from the localization service (by these keys) or are the fallbacks below.
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/core/ConfigNode.h"
#include "privacy/LocalizedPrivacyPolicyUrls.h"

namespace Talvane::Consent {

// The struct passes itself to its base as the template argument, which lets the base reach
// ConfigKey and JsonFields without virtual calls.
struct PrivacyPolicyViewConfigNode : JsonConfigNode<PrivacyPolicyViewConfigNode> {
  static constexpr std::string_view ConfigKey = "core.default_pp_screen";
  static constexpr const char* kDefaultAssetName = "Privacy Policy View Config Node";

  bool pauseGameWhenDisplayingPopup = true;
  // Switches all six texts at once. While the service exists, a single text is not replaced by its
  // fallback member.
  bool useLocalizationModule = true;
  // Each key has a matching text member further down; a new popup text needs both, and a place in
  // the view's two lists of texts.
  std::string popupTitleKey = "pp_popup_title";
  std::string popupContentKey = "pp_popup_contents_both";
  std::string privacyPolicyButtonLabelKey = "pp_privacy_policy_button_label";
  std::string termsOfServiceButtonLabelKey = "pp_tos_button_label";
  std::string acknowledgeButtonLabelKey = "pp_ack_button_label";
  std::string cancelMessageKey = "pp_cancel_label";
  // These also appear when localization is on but its service cannot be found, in which case the
  // view logs an error first.
  std::string popupTitleText = "Important Notice";
  std::string popupContentText =
      "I confirm I have read and accept the Privacy Policy and Terms of Service.";
  std::string privacyPolicyButtonLabelText = "Privacy Policy";
  std::string termsOfServiceButtonLabelText = "Terms of Service";
  std::string acknowledgeButtonLabelText = "Accept & Continue";
  std::string cancelMessageText = "You need to accept the privacy policy first.";
  // Accepted in the document; the popup takes its addresses from the metadata service.
  std::string termsOfServiceUrl;
  std::string privacyPolicyUrl;
  std::vector<LocalizedPrivacyPolicyUrls> localizedUrls;
  int companyIndex = 0;

  static auto JsonFields() {
    using Serialization::Field;
    using N = PrivacyPolicyViewConfigNode;
    // The quoted names are what documents use, so changing one breaks documents already written,
    // while a member can be renamed freely if its pointer here follows. A new member has to be
    // added to this list as well to be tied to a document name.
    return std::make_tuple(
        Field("pauseGameWhenDisplayingPopup", &N::pauseGameWhenDisplayingPopup),
        Field("useLocalizationModule", &N::useLocalizationModule),
        Field("popupTitleKey", &N::popupTitleKey), Field("popupContentKey", &N::popupContentKey),
        Field("privacyPolicyButtonLabelKey", &N::privacyPolicyButtonLabelKey),
        Field("termsOfServiceButtonLabelKey", &N::termsOfServiceButtonLabelKey),
        Field("acknowledgeButtonLabelKey", &N::acknowledgeButtonLabelKey),
        Field("cancelMessageKey", &N::cancelMessageKey),
        Field("popupTitleText", &N::popupTitleText),
        Field("popupContentText", &N::popupContentText),
        Field("privacyPolicyButtonLabelText", &N::privacyPolicyButtonLabelText),
        Field("termsOfServiceButtonLabelText", &N::termsOfServiceButtonLabelText),
        Field("acknowledgeButtonLabelText", &N::acknowledgeButtonLabelText),
        Field("cancelMessageText", &N::cancelMessageText),
        Field("termsOfServiceUrl", &N::termsOfServiceUrl),
        Field("privacyPolicyUrl", &N::privacyPolicyUrl), Field("localizedUrls", &N::localizedUrls),
        Field("companyIndex", &N::companyIndex));
  }
};

}  // namespace Talvane::Consent
