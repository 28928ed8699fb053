#pragma once
// The one banner slot at the bottom of the screen: remembers whether the game
// wants a banner, hides it while a full-screen advert is on screen and brings it
// back afterwards, refreshes it on a remote period, and alternates the provider's
// banner with a cross-promotion one by a remote ratio. Lives on the child
// "BannerMechanism" of the SDK object.
#include <functional>
#include <memory>
#include <string>

#include "engine/Component.h"
#include "engine/Event.h"

namespace rampline::sdk {

class IAdsProvider;
class ICrossPromoAd;

class BannerMechanism : public engine::Component {
 public:
  static constexpr const char* kObjectName = "BannerMechanism";
  static constexpr const char* kRefreshTimeKey = "BannerRefreshTime";
  static constexpr const char* kIntervalKey = "PlimoBannerInterval";
  static constexpr float kDefaultRefreshSeconds = 20.f;
  // The shortest refresh period a remote value can set; a shorter one is raised to it.
  static constexpr float kMinimumRefreshSeconds = 5.f;
  static constexpr float kProviderWaitSeconds = 1.f;

  // A cross-promotion banner was shown.
  engine::Event<> BannerShown;

  // Whether the provider start has begun (the facade's InitializationComplete); tests
  // answer it themselves. Null restores the facade's answer.
  static void SetProviderStartCheck(std::function<bool()> check);

  // The mechanism of the running SDK; null before it is made.
  static BannerMechanism* Instance();
  // Whether a banner of either source is on screen.
  static bool BannerOnScreen();

  void ShowBanner();
  // userAction: the game no longer wants a banner.
  void HideBanner(bool userAction);
  // Stores the provider once and catches its banner appearing.
  void SetAdsProvider(IAdsProvider* provider);
  IAdsProvider* AdsProvider() const { return adsProvider; }
  // The facade, before a ready interstitial or rewarded advert is shown.
  void FullscreenAdStarting();
  // After any full-screen advert ended (close, failure, success, cancel).
  void AfterFullscreenAd();

  // State, for tests and --dump-state.
  bool bannerOnScreenFlag() const { return bannerOnScreen; }
  bool BannerShouldBeShowed() const { return bannerShouldBeShowed; }
  bool InterstitialOnScreen() const { return interstitialOnScreen; }
  int Count() const { return count; }
  int Interval() const { return interval; }
  float RefreshTimer() const { return refreshTimer; }
  bool TimerRunning() const { return timerRunning; }
  bool PlimoOnScreen() const { return plimoOnScreen; }
  float PlimoBannerTime() const { return plimoBannerTime; }
  bool BannerQueued() const { return bannerQueued; }
  bool HoldsCrossPromoBanner() const { return currentlyDisplayedCrossPromoBanner != nullptr; }

  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override;

 private:
  float Now() const;
  void ReadRefreshPeriod();
  void ReadInterval();
  void CatchBanner();
  engine::Routine WaitForProvider();

  bool bannerOnScreen = false;
  bool bannerShouldBeShowed = false;
  bool interstitialOnScreen = false;
  int count = 0;
  int interval = 0;
  float timer = 0.f;
  float refreshTimer = kDefaultRefreshSeconds;
  bool timerRunning = false;
  float plimoBannerTime = 0.f;
  bool plimoOnScreen = false;
  bool bannerQueued = false;
  bool warnedRefreshFloor_ = false;
  IAdsProvider* adsProvider = nullptr;
  std::shared_ptr<ICrossPromoAd> currentlyDisplayedCrossPromoBanner;
  int shownToken_ = 0;
  int facadeTokens_[5] = {0, 0, 0, 0, 0};
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace rampline::sdk
