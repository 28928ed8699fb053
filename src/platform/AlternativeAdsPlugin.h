#pragma once
// Stand-in for the publisher's advert plugin for devices with the alternative
// mobile services ("com.ardenza.plugins.huawei.ads.HuaweiAds"): a native class with
// a static proxy-name field and the static "getInstance", whose instance loads and
// shows interstitials, rewarded videos and a banner on the in-process test ad
// network (the same network the mediation provider uses) and answers each step by
// object and operation name ("OnInterstitialLoadSucceeded", ...) to the proxy
// named by that field, on the main thread.
namespace rampline::platform {

class AlternativeAdsPlugin {
 public:
  static constexpr const char* kClassName = "com.ardenza.plugins.huawei.ads.HuaweiAds";
  static constexpr const char* kProxyNameField = "GAME_OBJECT_NAME";
  static constexpr const char* kProxyName = "HuaweiAdsProxy";
  // Registers the class with the native bridge, with a fresh plugin instance.
  static void Install();
};

}  // namespace rampline::platform
