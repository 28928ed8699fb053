#pragma once
// The mediation provider: drives the ad-mediation SDK (on the desktop, the test ad
// network) for interstitials, rewarded videos and banners, sends it the user
// segment and the privacy flags, reports impressions, and forwards pause. Lives on
// the child "IronSourceProvider" of the SDK object.
//
// IronSourceProvider.cpp: start-up, segment, consent, impressions, pause.
// IronSourceInterstitial.cpp, IronSourceRewarded.cpp, IronSourceBanner.cpp: the formats.
#include <map>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "sdk/IAdsProvider.h"

namespace rampline::platform {
class AdMediationSdk;
struct AdImpressionData;
}  // namespace rampline::platform

namespace rampline::sdk {

class IAdImpressionTracker;

class IronSourceProvider : public engine::Component, public IAdsProvider {
 public:
  static constexpr const char* kObjectName = "IronSourceProvider";
  static constexpr const char* AdMediationName = "IronSource";
  static constexpr const char* kShowedVideoKey = "tovik_showed_video";
  static constexpr const char* kCanceledVideoKey = "tovik_canceled_video";
  static constexpr const char* kAdSourceKey = "TOVIK_ad_source";
  static constexpr const char* kDisableImpressionDataKey = "TOVIK_DISABLE_SENDING_IMPRESSION_DATA_IS";

  // The user's video cancel rate, 0 to 100, from the two stored counters.
  static float VideoCancelRate(int showed, int canceled);
  // The custom parameters of the user segment, as sent at start-up.
  std::map<std::string, std::string> BuildSegment();

  // IAdsProvider
  void Initialize(bool autoInterstitialCaching) override;
  void SetConsent(bool hasConsent) override { consent = hasConsent; }
  void StartCachingInterstitial() override;
  bool IsInterstitialReady(const std::string& placement) override;
  void ShowAdWithLocation(const std::string& placement) override;
  bool IsVideoAvailable(const std::string& placement) override;
  bool IsVideoShowed() override { return isVideoShowed; }
  void ShowVideo(const std::string& placement) override;
  void ShowBanner() override;
  void HideBanner() override;

  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  // State, for tests and --dump-state.
  bool Consent() const { return consent; }
  bool WhileCachingInterstitial() const { return whileCachingInterstitial; }
  bool IsAdShow() const { return isAdShow; }
  const std::string& LastInterstitialPlacement() const { return lastInterstitialPlacement; }
  bool WasRewarded() const { return wasRewarded; }
  const std::string& LastRewardedPlacement() const { return lastRewardedPlacement; }
  bool IsBannerCaching() const { return isBannerCaching; }
  bool IsBannerCached() const { return isBannerCached; }
  bool IsBannerVisible() const { return isBannerVisible; }
  bool BannerShowed() const { return bannerShowed; }
  float CancelRate();

 private:
  platform::AdMediationSdk& Sdk();
  void SubscribeCallbacks();
  void ApplyConsent();
  void OnImpression(const platform::AdImpressionData& impression);
  void LoadInterstitial();
  void LoadBanner();
  void HideLoadedBanner();
  void AddToCounter(const char* key, int delta);

  // Interstitial callbacks.
  void OnInterstitialReady();
  void OnInterstitialLoadFailed();
  void OnInterstitialOpened();
  void OnInterstitialClicked();
  void OnInterstitialClosed();
  void OnInterstitialShowFailed();
  // Rewarded callbacks.
  void OnRewardedOpened();
  void OnRewardedRewarded(const std::string& placement);
  void OnRewardedClosed();
  void OnRewardedShowFailed();
  void OnRewardedAvailabilityChanged(bool available);
  // Banner callbacks.
  void OnBannerLoaded();
  void OnBannerLoadFailed();

  bool consent = false;
  IAdImpressionTracker* impressionTracker = nullptr;  // on the child "AdImpressionTracker"
  // Interstitial.
  bool whileCachingInterstitial = false;
  bool isAdShow = false;
  std::string lastInterstitialPlacement;
  // Rewarded.
  bool isVideoShowed = false;
  bool wasRewarded = false;
  // The reward of the video on screen, and of the one closed last (whose reward may still
  // come within the grace period): each video's reward is its own, so a second video
  // started inside the first one's grace cannot clear it.
  std::shared_ptr<bool> showingReward_;
  std::shared_ptr<bool> closedReward_;
  std::string lastRewardedPlacement;
  // Banner.
  bool isBannerCaching = false;
  bool isBannerCached = false;
  bool isBannerVisible = false;
  bool bannerShowed = false;

  platform::AdMediationSdk* sdk_ = nullptr;
  bool subscribed_ = false;
  // Checked by every network callback: none reaches a destroyed provider.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace rampline::sdk
