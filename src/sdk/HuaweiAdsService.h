#pragma once
// The ad provider of builds for devices with the alternative mobile services: the
// contract of IAdsProvider on the publisher's native advert plugin for those
// services. It loads interstitials and rewarded videos ahead, retries failed loads
// after a doubling wait, and turns the plugin's answers (delivered to the proxy
// component HuaweiAdsComponent) into the contract's events.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "framework/core/NativeProxyUtility.h"
#include "sdk/IAdsProvider.h"

namespace rampline::platform {
class NativeObject;
}

namespace rampline::sdk {

class HuaweiAdsService;

// The proxy under the plugin's proxy name: forwards each answer to its service.
class HuaweiAdsComponent : public Talvane::Utility::NativeProxy {
 public:
  static constexpr const char* kTypeName = "HuaweiAdsComponent";
  HuaweiAdsService* Service = nullptr;
  void OnNativeMessage(std::string_view operation, std::string_view argument) override;
};

class HuaweiAdsService final : public IAdsProvider {
 public:
  static constexpr const char* kTypeName = "HuaweiAdsService";
  static constexpr const char* kPluginClass = "com.ardenza.plugins.huawei.ads.HuaweiAds";
  static constexpr const char* kProxyNameField = "GAME_OBJECT_NAME";
  static constexpr float STARTING_INTERSTITIAL_LOAD_DELAY = 0.5f;
  static constexpr float STARTING_VIDEO_LOAD_DELAY = 0.5f;
  // A failing network must not push the next attempt out of reach: each wait doubles
  // up to this, and a success brings it back to the start.
  static constexpr float kMaximumLoadDelay = 64.f;

  // Reads a key of the SDK's local configuration.
  using LocalParameter = std::function<std::string(std::string_view key)>;
  // Null: the facade's GetLocalParameter.
  explicit HuaweiAdsService(LocalParameter localParameter = nullptr);
  ~HuaweiAdsService() override;

  void Initialize(bool autoInterstitialCaching) override;
  void SetConsent(bool consent) override;
  void StartCachingInterstitial() override;
  bool IsInterstitialReady(const std::string& placement) override;
  void ShowAdWithLocation(const std::string& placement) override;
  bool IsVideoAvailable(const std::string& placement) override;
  bool IsVideoShowed() override;
  void ShowVideo(const std::string& placement) override;
  void ShowBanner() override;
  void HideBanner() override;
  void LoadVideo();
  bool IsBannerLoaded();
  void InvokeBannerShowEvent();

  // A plugin answer, by name (the component forwards them).
  void OnAnswer(std::string_view answer);

  float InterstitialLoadDelay() const { return interstitialLoadDelay; }
  float VideoLoadDelay() const { return videoLoadDelay; }
  const std::string& GameObjectName() const { return gameObjectName; }

 private:
  bool CallBool(const char* method);
  void Call(const char* method);
  void StartLoadingNextInterstitial();
  void StartLoadingNextVideo();
  HuaweiAdsComponent* Proxy();

  LocalParameter localParameter_;
  std::shared_ptr<platform::NativeObject> javaClass;
  std::shared_ptr<platform::NativeObject> javaObject;
  std::string gameObjectName;
  bool hasConsent = false;
  std::string interstitialId, videoId, bannerId;
  bool shouldAutoloadInterstitials = false;
  // The game wants a banner: set by ShowBanner, cleared by HideBanner. A load that ends
  // after the banner was hidden shows nothing.
  bool bannerWanted = false;
  float interstitialLoadDelay = STARTING_INTERSTITIAL_LOAD_DELAY;
  float videoLoadDelay = STARTING_VIDEO_LOAD_DELAY;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace rampline::sdk
