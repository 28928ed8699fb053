/*
 * Chooses, for each show request, between the provider's interstitial and a held cross-promotion
 * one, and merges the events of both into its own four. A counter of provider shows and the remote
 * interval decide whose turn it is; the other source stands in, where the interval allows it, when
 * the preferred one has nothing. Provider and cross-promotion handlers check alive_, which
 * OnDestroy resets. Initialize reads the interval, and SetAdsProvider connects the provider once.
 */
#include "sdk/InterstitialMechanism.h"

#include "engine/EngineLog.h"
#include "engine/Engine.h"
#include "engine/Routine.h"
#include "sdk/BannerMechanism.h"
#include "sdk/CrossPromoAds.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/IAdsProvider.h"
#include "sdk/MechanismSupport.h"
#include "sdk/NumberText.h"
#include "sdk/Tovik.h"

namespace rampline::sdk {
void InterstitialMechanism::Initialize() {
  GetConfiguration();
  fetchWatch_.Watch(alive_, [this] { GetConfiguration(); });
}

void InterstitialMechanism::OnDestroy() {
  alive_.reset();
  fetchWatch_.Stop();
  DestroyCpInterstitial();
}

void InterstitialMechanism::GetConfiguration() {
  const std::string value = Tovik::GetParameter(kIntervalKey);
  if (value.empty()) return;
  const std::optional<int> interval = TryParseInt(value);
  // Text that is no number gives -1, which turns cross-promotion loading off; 0 keeps it as a
  // fallback only, and an empty parameter leaves the earlier interval in force.
  cpInterstitialInterval = interval.value_or(-1);
  if (cpInterstitialInterval > 0 && !cpInterstitial) LoadCpInterstitial();
}

void InterstitialMechanism::SetAdsProvider(IAdsProvider* provider) {
  if (adsProvider || !provider) return;
  adsProvider = provider;
  std::weak_ptr<bool> alive = alive_;
  provider->EndOfAdEvent.Subscribe([this, alive] {
    if (alive.lock()) OnProviderClose();
  });
  provider->InterstitialClickedEvent.Subscribe([this, alive] {
    if (alive.lock()) InterstitialClickEvent.Raise();
  });
  provider->InterstitialDisplayEvent.Subscribe([this, alive](const std::string& placement) {
    if (alive.lock()) InterstitialDisplayEvent.Raise(placement);
  });
  provider->AdFailEvent.Subscribe([this, alive] {
    if (alive.lock()) InterstitialFailEvent.Raise();
  });
}

bool InterstitialMechanism::IsInterstitialReady(const std::string& placement) {
  if (adsProvider && adsProvider->IsInterstitialReady(placement)) return true;
  if (cpInterstitial) return true;
  return LoadCpInterstitial();
}

void InterstitialMechanism::StartCachingInterstitial() {
  if (adsProvider) adsProvider->StartCachingInterstitial();
}

void InterstitialMechanism::ShowInterstitial(const std::string& placement) {
  lastPlacement = placement;
  // With an interval of 3, two provider shows bring the counter to 2, and the third request goes
  // to cross-promotion and resets it. If none is available then, the counter keeps growing, so the
  // next request tries again.
  const bool cpTurn = cpInterstitialInterval >= 1 && normalAdsCounter + 1 >= cpInterstitialInterval;
  if (cpTurn && (cpInterstitial || LoadCpInterstitial())) {
    normalAdsCounter = 0;
    cpInterstitial->Show();
    return;
  }
  if (adsProvider && adsProvider->IsInterstitialReady(placement)) {
    ++normalAdsCounter;
    adsProvider->ShowAdWithLocation(placement);
    return;
  }
  if (cpInterstitialInterval < 0 || !(cpInterstitial || LoadCpInterstitial())) {
    ScheduleFailure();
    return;
  }
  normalAdsCounter = 0;
  cpInterstitial->Show();
}

bool InterstitialMechanism::LoadCpInterstitial() {
  if (cpInterstitialInterval < 0) return false;
  ICrossPromoAdSource* source = CrossPromoAds::Source();
  std::shared_ptr<ICrossPromoAd> ad = source ? source->GetAd(CrossPromoAdUnit::Interstitial) : nullptr;
  if (!ad) return false;
  DestroyCpInterstitial();
  cpInterstitial = ad;
  std::weak_ptr<bool> alive = alive_;
  cpTokens_[0] = ad->Clicked.Subscribe([this, alive] {
    if (alive.lock()) InterstitialClickEvent.Raise();
  });
  cpTokens_[1] = ad->Shown.Subscribe([this, alive] {
    if (alive.lock()) OnCpShown();
  });
  cpTokens_[2] = ad->Hidden.Subscribe([this, alive] {
    if (alive.lock()) OnCpHidden();
  });
  cpTokens_[3] = ad->ShowFailed.Subscribe([this, alive] {
    if (alive.lock()) OnCpShowFailed();
  });
  return true;
}

void InterstitialMechanism::DestroyCpInterstitial() {
  if (!cpInterstitial) return;
  // Moving the pointer out first leaves the member null, so a nested call returns at once, while
  // the local copy keeps the advert alive until Destroy is done.
  std::shared_ptr<ICrossPromoAd> ad = std::move(cpInterstitial);
  cpInterstitial.reset();
  ad->Clicked.Unsubscribe(cpTokens_[0]);
  ad->Shown.Unsubscribe(cpTokens_[1]);
  ad->Hidden.Unsubscribe(cpTokens_[2]);
  ad->ShowFailed.Unsubscribe(cpTokens_[3]);
  ad->Destroy();
}

// The event waits for the end of the frame, so the caller gets back from ShowInterstitial before
// it hears of the failure.
void InterstitialMechanism::ScheduleFailure() {
  StartRoutine(AtEndOfFrame([this] { InterstitialFailEvent.Raise(); }));
}

void InterstitialMechanism::OnCpShown() {
  if (BannerMechanism::BannerOnScreen()) {
    Tovik::HideBanner();
    showBannerAgain = true;
  }
  // The advert's Shown event names no placement, so the one saved by ShowInterstitial is used.
  InterstitialDisplayEvent.Raise(lastPlacement);
}

void InterstitialMechanism::OnCpHidden() {
  // Tearing down at the end of the frame keeps the advert from being destroyed inside its own
  // Hidden event; the banner is asked back before the close event goes out.
  StartRoutine(AtEndOfFrame([this] {
    DestroyCpInterstitial();
    if (showBannerAgain) {
      Tovik::ShowBanner();
      showBannerAgain = false;
    }
    InterstitialCloseEvent.Raise();
  }));
}

void InterstitialMechanism::OnCpShowFailed() {
  StartRoutine(AtEndOfFrame([this] {
    DestroyCpInterstitial();
    InterstitialFailEvent.Raise();
  }));
}

void InterstitialMechanism::OnProviderClose() {
  if (showBannerAgain) {
    Tovik::ShowBanner();
    showBannerAgain = false;
  }
  InterstitialCloseEvent.Raise();
}

}  // namespace rampline::sdk
