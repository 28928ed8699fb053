#pragma once
// What the SDK's ad providers ask of an ad-mediation network: start-up with the
// user segment and privacy flags, interstitial loads and shows, rewarded videos
// (loaded by the network itself), banners, placement capping, and the callbacks
// that report each step. Every callback is raised on the main thread, and never
// inside the call that caused it. The desktop build runs the in-process test ad
// network behind it; an Android backend replaces it with the real SDK.
#include <map>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/Event.h"

namespace rampline::platform {

// One impression the network reports, with the revenue it earned.
struct AdImpressionData {
  std::string adNetwork;     // the network that served the advert
  std::string adUnit;        // "interstitial", "rewarded_video" or "banner"
  std::string instanceName;  // the serving instance
  std::string placement;
  double revenue = 0.0;      // in US dollars; negative when the network gives none
  // Every field with the type the network gives it: text as strings, revenue as a double.
  nlohmann::ordered_json AllData() const;
};

// How a banner is asked for: the adaptive ("smart") size, as wide as the screen and as
// high as the network picks for it, and where it sits.
enum class BannerSize { Smart };
enum class BannerPosition { Bottom };

class AdMediationSdk {
 public:
  virtual ~AdMediationSdk() = default;

  // Start-up and privacy.
  virtual void SetClientSideCallbacks(bool enabled) = 0;
  virtual void SetSegment(const std::map<std::string, std::string>& customParameters) = 0;
  virtual void SetConsent(bool consent) = 0;
  virtual void SetMetaData(const std::string& key, const std::string& value) = 0;
  virtual void Init(const std::string& appKey) = 0;
  virtual void OnPause(bool paused) = 0;

  // Interstitials: one advert loaded at a time, shown once.
  virtual void LoadInterstitial() = 0;
  virtual bool IsInterstitialReady() = 0;
  virtual bool IsInterstitialPlacementCapped(const std::string& placement) = 0;
  virtual void ShowInterstitial(const std::string& placement) = 0;

  // Rewarded videos: the network keeps one available by itself.
  virtual bool IsRewardedVideoAvailable() = 0;
  virtual bool IsRewardedVideoPlacementCapped(const std::string& placement) = 0;
  virtual void ShowRewardedVideo(const std::string& placement) = 0;
  // The reward name configured for a placement.
  virtual std::string PlacementRewardName(const std::string& placement) = 0;

  // Banners along the bottom of the safe area.
  virtual void LoadBanner(BannerSize size, BannerPosition position) = 0;
  virtual void DisplayBanner() = 0;
  virtual void HideBanner() = 0;
  virtual void DestroyBanner() = 0;

  // Callbacks.
  engine::Event<const std::string&> SegmentReceived;  // the segment's name
  engine::Event<const AdImpressionData&> ImpressionData;

  engine::Event<> InterstitialReady;
  engine::Event<const std::string&> InterstitialLoadFailed;  // the reason
  engine::Event<> InterstitialOpened;
  engine::Event<> InterstitialShowSucceeded;
  engine::Event<const std::string&> InterstitialShowFailed;  // the reason
  engine::Event<> InterstitialClicked;
  engine::Event<> InterstitialClosed;

  engine::Event<> RewardedOpened;
  engine::Event<const std::string&> RewardedRewarded;  // the placement
  engine::Event<> RewardedClosed;
  engine::Event<const std::string&> RewardedShowFailed;  // the reason
  engine::Event<> RewardedClicked;
  engine::Event<bool> RewardedAvailabilityChanged;
  engine::Event<> RewardedStarted;
  engine::Event<> RewardedEnded;

  engine::Event<> BannerLoaded;
  engine::Event<const std::string&> BannerLoadFailed;  // the reason
  engine::Event<> BannerClicked;
};

}  // namespace rampline::platform
