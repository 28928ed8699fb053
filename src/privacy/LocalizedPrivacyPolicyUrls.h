#pragma once
// The privacy-policy and terms addresses for one language.
#include <string>
#include <tuple>

#include "framework/core/JsonRecord.h"

namespace Talvane::Consent {

struct LocalizedPrivacyPolicyUrls {
  std::string isoLanguageCode;  // two letters, compared without regard to case
  std::string privacyPolicyUrl;
  std::string termsOfServiceUrl;

  static auto JsonFields() {
    using Serialization::Field;
    using L = LocalizedPrivacyPolicyUrls;
    return std::make_tuple(Field("isoLanguageCode", &L::isoLanguageCode),
                           Field("privacyPolicyUrl", &L::privacyPolicyUrl),
                           Field("termsOfServiceUrl", &L::termsOfServiceUrl));
  }
};

}  // namespace Talvane::Consent
