#pragma once
// The "consent" configuration node: which view asks which consent types (and whether
// at start), the management view, and the class that stores the statuses.
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/core/ConfigNode.h"
#include "privacy/ConsentTypes.h"

namespace Talvane::Consent {

struct ConsentTypeViewConfiguration {
  std::uint32_t consentType = 0;  // a ConsentType mask
  std::string consentViewTypeName;
  bool askForConsentAutomatically = false;

  ConsentType Types() const { return static_cast<ConsentType>(consentType); }

  static auto JsonFields() {
    using Serialization::Field;
    using C = ConsentTypeViewConfiguration;
    return std::make_tuple(Field("consentType", &C::consentType),
                           Field("consentViewTypeName", &C::consentViewTypeName),
                           Field("askForConsentAutomatically", &C::askForConsentAutomatically));
  }
};

struct ConsentConfigNode : JsonConfigNode<ConsentConfigNode> {
  static constexpr std::string_view ConfigKey = "consent";
  static constexpr const char* kDefaultAssetName = "Consent Config Node";

  // None when the document has no list at all (then every type may be asked at start).
  std::optional<std::vector<ConsentTypeViewConfiguration>> consentTypeViewConfigurations;
  std::string consentManagementViewTypeName;
  std::string consentStatusDataTypeName;
  bool maskAdvertisingIdentifierValueWhenNotRequired = true;  // read by nothing

  static auto JsonFields() {
    using Serialization::Field;
    using N = ConsentConfigNode;
    return std::make_tuple(
        Field("consentTypeViewConfigurations", &N::consentTypeViewConfigurations),
        Field("consentManagementViewTypeName", &N::consentManagementViewTypeName),
        Field("consentStatusDataTypeName", &N::consentStatusDataTypeName),
        Field("maskAdvertisingIdentifierValueWhenNotRequired",
              &N::maskAdvertisingIdentifierValueWhenNotRequired));
  }
};

}  // namespace Talvane::Consent
