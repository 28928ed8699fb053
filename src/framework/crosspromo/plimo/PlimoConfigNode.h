#pragma once
// The "CrossPromo.Plimo" configuration node: the promotion server's address (each request
// replaces its path), the authoring tool's stand-ins, the banner host page and which ad
// units to ask for. Versioned: the plain-HTTP development address is upgraded to HTTPS.
#include <string>
#include <string_view>
#include <tuple>

#include "framework/core/ConfigNode.h"

namespace Talvane::CrossPromo::Plimo {

class PlimoConfigNode : public JsonConfigNode<PlimoConfigNode>, public IVersionedConfigNode {
 public:
  static constexpr std::string_view ConfigKey = "CrossPromo.Plimo";
  static constexpr const char* kDevelopmentServiceUrl = "https://plimo-dev.tovik.example/";
  static constexpr const char* kPlainDevelopmentServiceUrl = "http://plimo-dev.tovik.example/";
  static constexpr const char* kDefaultBannerHtmlContainer =
      "https://content.tovik.example/crosspromo/banner.html";

  std::string serviceUrl = kDevelopmentServiceUrl;
  std::string appStoreId;                 // authoring data, not read at run time
  bool useDifferentAppIdInEditor = false;  // authoring tool only
  std::string applicationIdentifier;      // authoring tool only
  std::string editorIdfa = "11122233-0000-0000-0000-000000000000";
  std::string bannerHtmlContainer = kDefaultBannerHtmlContainer;
  bool queryForBanners = true;
  bool queryForEmbeddedSquare = true;
  bool queryForInterstitials = true;
  bool queryForRewarded = true;

  // The address a development server given on the command line puts in place of
  // `serviceUrl` whenever the node is read; empty: the node's own.
  static void SetServiceUrlOverride(std::string url);
  static std::string ServiceUrlOverride();
  // `serviceUrl`, or the override when one is set.
  std::string EffectiveServiceUrl() const;
  // Likewise for the banners' host page, which such a server serves itself.
  static void SetBannerHtmlContainerOverride(std::string url);
  std::string EffectiveBannerHtmlContainer() const;

  int Version() const override { return 1; }
  // Answers whether the contents changed.
  bool UpgradeVersion();
  void Validate() override { UpgradeVersion(); }

  static auto JsonFields() {
    using Serialization::Field;
    using N = PlimoConfigNode;
    return std::make_tuple(Field("serviceUrl", &N::serviceUrl), Field("appStoreId", &N::appStoreId),
                           Field("useDifferentAppIdInEditor", &N::useDifferentAppIdInEditor),
                           Field("applicationIdentifier", &N::applicationIdentifier),
                           Field("editorIdfa", &N::editorIdfa),
                           Field("bannerHtmlContainer", &N::bannerHtmlContainer),
                           Field("queryForBanners", &N::queryForBanners),
                           Field("queryForEmbeddedSquare", &N::queryForEmbeddedSquare),
                           Field("queryForInterstitials", &N::queryForInterstitials),
                           Field("queryForRewarded", &N::queryForRewarded));
  }
};

}  // namespace Talvane::CrossPromo::Plimo
