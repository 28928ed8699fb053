/*
 * Picks the privacy-policy and terms addresses for the device language out of the metadata node
 * that initialization fetches. The two getters read the current culture on each call and hand its
 * language to the static look-ups, which search the node's per-language list and fall back to the
 * node's default address.
 */
#include "privacy/ApplicationMetadataService.h"

#include <algorithm>
#include <cctype>

#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "platform/ApplicationInfo.h"
#include "privacy/SystemLocaleProvider.h"

namespace Talvane::Consent {
namespace {

std::string Lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

// The two-letter language of the device culture ("de" of "de-DE"); empty while invariant.
std::string DeviceLanguage() {
  // Without a dash find returns npos and substr takes the whole name: "de-DE" gives "de", "de"
  // stays "de" and an empty name stays empty.
  const std::string& name = SystemLocaleProvider::CultureInfo().Name();
  return Lower(name.substr(0, name.find('-')));
}

// When a language is listed twice the first entry wins. The pointer refers into `node`, so it must
// not outlive the node or a change to its list.
const LocalizedPrivacyPolicyUrls* EntryFor(const ApplicationMetadataConfigNode& node,
                                           const std::string& language) {
  const std::string wanted = Lower(language);
  for (const LocalizedPrivacyPolicyUrls& entry : node.localizedUrls) {
    if (Lower(entry.isoLanguageCode) == wanted) return &entry;
  }
  return nullptr;
}

}  // namespace

bool ApplicationMetadataService::OnInitialize() {
  identifier_ = rampline::platform::ApplicationIdentifier();
  // Without a config, node_ keeps the default node from its member initializer, whose addresses
  // are empty strings.
  if (auto config = Core::Config()) node_ = config->GetNode<ApplicationMetadataConfigNode>();
  return true;
}

std::string ApplicationMetadataService::PrivacyPolicyUrlFor(const ApplicationMetadataConfigNode& node,
                                                            const std::string& language) {
  if (node.localizedUrls.empty()) return node.privacyPolicyUrl;
  const LocalizedPrivacyPolicyUrls* entry = EntryFor(node, language);
  return entry ? entry->privacyPolicyUrl : node.privacyPolicyUrl;
}

std::string ApplicationMetadataService::TermsOfServiceUrlFor(
    const ApplicationMetadataConfigNode& node, const std::string& language) {
  if (node.localizedUrls.empty()) return node.termsOfServiceUrl;
  const LocalizedPrivacyPolicyUrls* entry = EntryFor(node, language);
  return entry ? entry->termsOfServiceUrl : node.termsOfServiceUrl;
}

std::string ApplicationMetadataService::GetPrivacyPolicyUrl() const {
  return PrivacyPolicyUrlFor(*node_, DeviceLanguage());
}

std::string ApplicationMetadataService::GetTermsOfServiceUrl() const {
  return TermsOfServiceUrlFor(*node_, DeviceLanguage());
}

}  // namespace Talvane::Consent
