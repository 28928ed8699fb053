#pragma once
// The "core_applicationMetadata" node: the privacy-policy and terms addresses (with
// per-language ones), the company index, the ad-attribution report endpoint and the
// store id. Its validation moves a stored former endpoint to the current one.
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/core/ConfigNode.h"
#include "privacy/LocalizedPrivacyPolicyUrls.h"

namespace Talvane::Consent {

struct ApplicationMetadataConfigNode : JsonConfigNode<ApplicationMetadataConfigNode>,
                                       IVersionedConfigNode {
  static constexpr std::string_view ConfigKey = "core_applicationMetadata";
  static constexpr const char* kDefaultAssetName = "Application Metadata Config Node";
  // The endpoint as earlier builds stored it, and where it lives now.
  static constexpr const char* kFormerAttributionReportEndpoint =
      "http://attribution.legal.rampline.example/report";
  static constexpr const char* kAttributionReportEndpoint =
      "https://attribution.legal.rampline.example/v2/report";
  static constexpr int kVersion = 2;

  int companyIndex = 0;
  std::string termsOfServiceUrl;
  std::string privacyPolicyUrl;
  std::vector<LocalizedPrivacyPolicyUrls> localizedUrls;
  std::string advertisingAttributionReportEndpoint = kAttributionReportEndpoint;
  std::string appStoreId;
  int version = kVersion;

  int Version() const override { return version; }
  void Validate() override {
    if (advertisingAttributionReportEndpoint == kFormerAttributionReportEndpoint ||
        advertisingAttributionReportEndpoint.empty()) {
      advertisingAttributionReportEndpoint = kAttributionReportEndpoint;
    }
    version = kVersion;
  }

  static auto JsonFields() {
    using Serialization::Field;
    using N = ApplicationMetadataConfigNode;
    return std::make_tuple(
        Field("companyIndex", &N::companyIndex), Field("termsOfServiceUrl", &N::termsOfServiceUrl),
        Field("privacyPolicyUrl", &N::privacyPolicyUrl), Field("localizedUrls", &N::localizedUrls),
        Field("advertisingAttributionReportEndpoint", &N::advertisingAttributionReportEndpoint),
        Field("appStoreId", &N::appStoreId), Field("version", &N::version));
  }
};

}  // namespace Talvane::Consent
