#pragma once
// The SDK's boundary to an ad-mediation network. The three advert mechanisms and
// the facade see only this contract; the facade makes exactly one provider at the
// ad start and never replaces it. Members keep their declared order.
#include <string>

#include "engine/Event.h"

namespace rampline::sdk {

class IAdsProvider {
 public:
  virtual ~IAdsProvider() = default;

  engine::Event<> AdFailEvent;                    // a started interstitial failed to show
  engine::Event<> EndOfAdEvent;                   // a started interstitial was closed
  engine::Event<> InterstitialCachedSuccessfulEvent;
  engine::Event<> InterstitialCachedFailEvent;
  engine::Event<const std::string&> InterstitialDisplayEvent;  // placement
  engine::Event<> InterstitialClickedEvent;
  engine::Event<> GetInterstitialRequestEvent;    // an interstitial load was requested
  engine::Event<> VideoCachedSuccessfulEvent;
  engine::Event<> VideoCachedFailEvent;
  engine::Event<const std::string&> VideoDisplayEvent;  // placement
  engine::Event<> VideoSuccessEvent;              // reward earned (reported after close)
  engine::Event<const std::string&> VideoFailEvent;     // placement
  engine::Event<> VideoCaneceledEvent;            // closed without reward
  engine::Event<> VideoClickEvent;
  engine::Event<> GetVideoRequestEvent;           // a rewarded show was started
  engine::Event<> BannerShowEvent;                // visible, or finished loading
  engine::Event<> BannerHideEvent;
  engine::Event<> BannerIsNotShownEvent;          // a banner load failed
  engine::Event<const std::string&> ClickOnBannerEvent;  // network name

  // Starts the network; with true it loads the first interstitial by itself.
  virtual void Initialize(bool autoInterstitialCaching) = 0;
  // The privacy consent flag; called before Initialize.
  virtual void SetConsent(bool hasConsent) = 0;
  virtual void StartCachingInterstitial() = 0;
  virtual bool IsInterstitialReady(const std::string& placement) = 0;
  virtual void ShowAdWithLocation(const std::string& placement) = 0;
  virtual bool IsVideoAvailable(const std::string& placement) = 0;
  virtual bool IsVideoShowed() = 0;
  virtual void ShowVideo(const std::string& placement) = 0;
  virtual void ShowBanner() = 0;
  virtual void HideBanner() = 0;
};

}  // namespace rampline::sdk
