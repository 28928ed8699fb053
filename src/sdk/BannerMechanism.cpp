/*
 * Decides which banner fills the slot and when it changes. ShowBanner rereads the remote settings,
 * then shows either the cross-promotion banner or the provider's, chosen by a running count;
 * HideBanner undoes either one. OnFrame refreshes by hiding and showing again once the period has
 * passed. Full-screen adverts enter through FullscreenAdStarting and leave through the five facade
 * events, which all lead to AfterFullscreenAd. Whether the game wants a banner is kept apart from
 * whether one is on screen, so a temporary hide can be undone.
 */
#include "sdk/BannerMechanism.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Routine.h"
#include "sdk/CrossPromoAds.h"
#include "sdk/IAdsProvider.h"
#include "sdk/NumberText.h"
#include "sdk/Tovik.h"

namespace rampline::sdk {
namespace {
BannerMechanism* instance = nullptr;
std::function<bool()>& ProviderStartCheck() {
  static std::function<bool()> check;
  return check;
}
}  // namespace

void BannerMechanism::SetProviderStartCheck(std::function<bool()> check) { ProviderStartCheck() = std::move(check); }

BannerMechanism* BannerMechanism::Instance() { return instance; }

bool BannerMechanism::BannerOnScreen() { return instance && instance->bannerOnScreen; }

// Real time, the background included: a banner that sat behind a paused game for its
// period is refreshed when the game comes back.
float BannerMechanism::Now() const { return static_cast<float>(engine().time().realtimeSinceStartup()); }

void BannerMechanism::OnCreate() {
  instance = this;
  // The handlers capture a plain this, so each first tests alive_, which OnDestroy resets; a
  // handler run after that does nothing.
  std::weak_ptr<bool> alive = alive_;
  auto after = [this, alive] {
    if (alive.lock()) AfterFullscreenAd();
  };
  facadeTokens_[0] = Tovik::InterstitialCloseEvent.Subscribe(after);
  facadeTokens_[1] = Tovik::InterstitialFailEvent.Subscribe(after);
  facadeTokens_[2] = Tovik::VideoCancelEvent.Subscribe(after);
  facadeTokens_[3] = Tovik::VideoFailEvent.Subscribe(after);
  facadeTokens_[4] = Tovik::VideoSuccessEvent.Subscribe(after);
}

void BannerMechanism::OnDestroy() {
  // Cleared only if it still points here, so destroying an older component does not unregister a
  // newer one.
  if (instance == this) instance = nullptr;
  alive_.reset();
  // The token indexes must match the order of the subscriptions in OnCreate.
  Tovik::InterstitialCloseEvent.Unsubscribe(facadeTokens_[0]);
  Tovik::InterstitialFailEvent.Unsubscribe(facadeTokens_[1]);
  Tovik::VideoCancelEvent.Unsubscribe(facadeTokens_[2]);
  Tovik::VideoFailEvent.Unsubscribe(facadeTokens_[3]);
  Tovik::VideoSuccessEvent.Unsubscribe(facadeTokens_[4]);
  if (currentlyDisplayedCrossPromoBanner) {
    currentlyDisplayedCrossPromoBanner->Shown.Unsubscribe(shownToken_);
    currentlyDisplayedCrossPromoBanner->Destroy();
    currentlyDisplayedCrossPromoBanner.reset();
  }
}

void BannerMechanism::SetAdsProvider(IAdsProvider* provider) {
  // The first provider that is not null stays for the component's life; later calls are ignored.
  // The pointer is not owned, so the provider must outlive its use here.
  if (adsProvider || !provider) return;
  adsProvider = provider;
  std::weak_ptr<bool> alive = alive_;
  provider->BannerShowEvent.Subscribe([this, alive] {
    if (alive.lock()) CatchBanner();
  });
}

void BannerMechanism::CatchBanner() {
  // The cross-promotion banner holds the slot: the provider's must not cover it.
  if (plimoOnScreen && adsProvider) adsProvider->HideBanner();
}

// Sets the refresh period from the remote text: "45" gives 45 s, "3" is raised to 5 s, and "-1" or
// no text gives 20 s. Text that is not a number leaves the previous period in force.
void BannerMechanism::ReadRefreshPeriod() {
  const std::string text = Tovik::GetRemoteParameter(kRefreshTimeKey);
  if (text.empty()) {
    refreshTimer = kDefaultRefreshSeconds;
    return;
  }
  const std::optional<float> parsed = TryParseFloat(text);
  if (!parsed) {
    engine::EngineLog::Warning("plimo banner time refresh parse error: '" + text +
                               "' is not a finite number");
    return;
  }
  // A period at or below 0 would pass the refresh test every frame and reload the
  // banner each frame; it takes the default, as 0 does.
  if (*parsed <= 0.f) {
    refreshTimer = kDefaultRefreshSeconds;
    return;
  }
  // A tiny period would load a banner every few frames and open connections without end.
  if (*parsed < kMinimumRefreshSeconds) {
    if (!warnedRefreshFloor_) {
      warnedRefreshFloor_ = true;
      engine::EngineLog::Warning("banner refresh period '" + text + "' s is below the floor; using " +
                                 std::to_string(static_cast<int>(kMinimumRefreshSeconds)) + " s");
    }
    refreshTimer = kMinimumRefreshSeconds;
    return;
  }
  refreshTimer = *parsed;
}

// An interval of 0, also used for missing or unreadable text, turns off both the cross-promotion
// banner and the timed refresh. A negative number is kept: it selects no cross-promotion banner,
// but OnFrame still refreshes.
void BannerMechanism::ReadInterval() {
  const std::string text = Tovik::GetRemoteParameter(kIntervalKey);
  if (text.empty()) {
    interval = 0;
    return;
  }
  const std::optional<int> parsed = TryParseInt(text);
  if (!parsed) {
    engine::EngineLog::Warning("jes banner config parse error: '" + text + "' is not a whole number");
    interval = 0;
    return;
  }
  interval = *parsed;
}

void BannerMechanism::ShowBanner() {
  const bool started = ProviderStartCheck() ? ProviderStartCheck()() : Tovik::InitializationComplete();
  if (!started || bannerOnScreen || interstitialOnScreen) return;
  // Clears what the last banner left behind. It must come before the next lines, because it also
  // resets the wish for a banner and stops the timer.
  HideBanner(true);
  bannerShouldBeShowed = true;
  ReadRefreshPeriod();
  timerRunning = true;
  timer = Now();
  ReadInterval();
  // With an interval of 3, counts 0, 3 and 6 take the cross-promotion banner and the counts
  // between them the provider's; with 1, each turn is cross-promotion.
  if (interval >= 1 && count % interval == 0) {
    plimoOnScreen = true;
    // A banner that was hidden before its time was used up is still held and is shown again
    // instead of asking for a new one.
    if (!currentlyDisplayedCrossPromoBanner) {
      ICrossPromoAdSource* source = CrossPromoAds::Source();
      currentlyDisplayedCrossPromoBanner = source ? source->GetAd(CrossPromoAdUnit::Banner) : nullptr;
    }
    if (currentlyDisplayedCrossPromoBanner) {
      std::weak_ptr<bool> alive = alive_;
      // Subscribed before Show, so an event raised during that call is not missed.
      shownToken_ = currentlyDisplayedCrossPromoBanner->Shown.Subscribe([this, alive] {
        if (alive.lock()) BannerShown.Raise();
      });
      currentlyDisplayedCrossPromoBanner->Show();
    }
    if (adsProvider) adsProvider->HideBanner();
    ++count;
    // The slot counts as taken even when no cross-promotion banner came.
    bannerOnScreen = true;
    return;
  }
  if (adsProvider) {
    adsProvider->ShowBanner();
    bannerOnScreen = true;
    ++count;
    return;
  }
  // Without a provider the slot is not marked as taken, so ShowBanner can get here again; the flag
  // keeps it to one waiting routine.
  if (!bannerQueued) {
    bannerQueued = true;
    StartRoutine(WaitForProvider());
  }
}

engine::Routine BannerMechanism::WaitForProvider() {
  while (!adsProvider) co_await engine::WaitRealSeconds{kProviderWaitSeconds};
  adsProvider->ShowBanner();
  bannerQueued = false;
}

void BannerMechanism::HideBanner(bool userAction) {
  // Adds up the cross-promotion banner's time over several showings, so it must run before
  // plimoOnScreen is cleared.
  if (plimoOnScreen) plimoBannerTime += Now() - timer;
  if (userAction) bannerShouldBeShowed = false;
  bannerOnScreen = false;
  plimoOnScreen = false;
  timerRunning = false;
  if (currentlyDisplayedCrossPromoBanner) {
    currentlyDisplayedCrossPromoBanner->Shown.Unsubscribe(shownToken_);
    shownToken_ = 0;
    // With a period of 20 s, a banner hidden after 12 s is kept; after 9 s more the total is 21,
    // so it is destroyed and the sum starts again at 0.
    if (plimoBannerTime > refreshTimer) {
      currentlyDisplayedCrossPromoBanner->Destroy();
      currentlyDisplayedCrossPromoBanner.reset();
      plimoBannerTime = 0.f;
    } else {
      currentlyDisplayedCrossPromoBanner->Hide();
    }
  }
  if (adsProvider) adsProvider->HideBanner();
}

void BannerMechanism::OnFrame() {
  if (!timerRunning || Now() - timer <= refreshTimer) return;
  if (interval != 0) {
    // Passing false keeps the game's wish for a banner. The hide is needed because ShowBanner
    // returns at once while bannerOnScreen is set.
    HideBanner(false);
    ShowBanner();
  }
}

void BannerMechanism::FullscreenAdStarting() {
  interstitialOnScreen = true;
  if (bannerOnScreen) HideBanner(false);
}

void BannerMechanism::AfterFullscreenAd() {
  // Must be cleared first, or ShowBanner would refuse.
  interstitialOnScreen = false;
  if (bannerShouldBeShowed && !bannerOnScreen) ShowBanner();
}

}  // namespace rampline::sdk
