/*
 * Answers each request for a rewarded video with either the provider's video or a held
 * cross-promotion advert, and passes the events of both through the same virtual methods to one
 * set of listeners. Initialize reads the interval, ShowRewarded picks the source, and a counter of
 * provider videos decides whose turn it is. One cross-promotion advert is held at a time; once
 * hidden or failed it is destroyed, its end is told and another is asked for. Callbacks test a
 * weak reference to alive_ before they touch the object.
 */
#include "sdk/RewardedMechanism.h"

#include <functional>

#include "engine/Engine.h"
#include "engine/Routine.h"
#include "sdk/CrossPromoAds.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/IAdsProvider.h"
#include "sdk/MechanismSupport.h"
#include "sdk/NumberText.h"
#include "sdk/Tovik.h"

namespace rampline::sdk {
void RewardedMechanism::Initialize() {
  GetConfiguration();
  fetchWatch_.Watch(alive_, [this] { GetConfiguration(); });
}

void RewardedMechanism::OnDestroy() {
  // The provider's subscriptions are not taken back, so dropping alive_ first is what turns its
  // later callbacks into no-ops.
  alive_.reset();
  fetchWatch_.Stop();
  DestroyCpRewarded();
}

void RewardedMechanism::GetConfiguration() {
  const std::string value = Tovik::GetParameter(kIntervalKey);
  // An empty answer keeps the interval already held, while text that is no number gives -1, which
  // turns cross-promotion off.
  if (value.empty()) return;
  cpRewardedInterval = TryParseInt(value).value_or(-1);
  if (cpRewardedInterval > 0 && !cpRewarded) LoadCpRewarded();
}

void RewardedMechanism::SetAdsProvider(IAdsProvider* provider) {
  if (adsProvider || !provider) return;
  adsProvider = provider;
  std::weak_ptr<bool> alive = alive_;
  provider->VideoCachedSuccessfulEvent.Subscribe([this, alive] {
    if (alive.lock()) OnVideoCachedSuccessfulEvent();
  });
  provider->VideoDisplayEvent.Subscribe([this, alive](const std::string& placement) {
    if (alive.lock()) OnVideoDisplayEvent(placement);
  });
  provider->VideoSuccessEvent.Subscribe([this, alive] {
    if (alive.lock()) OnVideoSuccessEvent();
  });
  provider->VideoFailEvent.Subscribe([this, alive](const std::string& placement) {
    if (alive.lock()) OnVideoFailEvent(placement);
  });
  provider->VideoCaneceledEvent.Subscribe([this, alive] {
    if (alive.lock()) OnVideoCanceledEvent();
  });
  provider->VideoClickEvent.Subscribe([this, alive] {
    if (alive.lock()) OnVideoClickEvent();
  });
}

void RewardedMechanism::OnVideoCachedSuccessfulEvent() { VideoCachedSuccessfulEvent.Raise(); }
void RewardedMechanism::OnVideoDisplayEvent(const std::string& placement) { VideoDisplayEvent.Raise(placement); }
void RewardedMechanism::OnVideoSuccessEvent() { VideoSuccessEvent.Raise(); }
void RewardedMechanism::OnVideoFailEvent(const std::string& placement) { VideoFailEvent.Raise(placement); }
void RewardedMechanism::OnVideoCanceledEvent() { VideoCanceledEvent.Raise(); }
void RewardedMechanism::OnVideoClickEvent() { VideoClickEvent.Raise(); }

bool RewardedMechanism::IsRewardedReady(const std::string& placement) {
  if (adsProvider) return adsProvider->IsVideoAvailable(placement);
  // With no provider, merely asking can load an advert.
  return cpRewarded != nullptr || LoadCpRewarded();
}

bool RewardedMechanism::IsRewardedShowed() { return adsProvider && adsProvider->IsVideoShowed(); }

bool RewardedMechanism::UseCpRewarded() {
  if (!cpRewarded && !LoadCpRewarded()) return false;
  normalAdsCounter = 0;
  cpRewarded->Show();
  return true;
}

void RewardedMechanism::ShowRewarded(const std::string& placement) {
  lastPlacement = placement;
  // The interval counts the cross-promotion advert itself: with 3, two provider videos bring the
  // counter to 2, and the third request meets 2 + 1 >= 3. With 1 every request tries
  // cross-promotion first; 0 leaves it as the fallback only.
  const bool cpTurn = cpRewardedInterval >= 1 && normalAdsCounter + 1 >= cpRewardedInterval;
  if (cpTurn && UseCpRewarded()) return;
  if (!adsProvider || !adsProvider->IsVideoAvailable(placement)) {
    if (cpRewardedInterval >= 0 && UseCpRewarded()) return;
    // Raised at the end of the frame, so the caller has returned from ShowRewarded before
    // listeners hear of the failure.
    StartRoutine(AtEndOfFrame([this] { OnVideoFailEvent(lastPlacement); }));
    return;
  }
  ++normalAdsCounter;
  adsProvider->ShowVideo(placement);
}

bool RewardedMechanism::LoadCpRewarded() {
  if (cpRewardedInterval < 0) return false;
  ICrossPromoAdSource* source = CrossPromoAds::Source();
  std::shared_ptr<ICrossPromoAd> ad = source ? source->GetAd(CrossPromoAdUnit::Rewarded) : nullptr;
  if (!ad || ad->Unit() != CrossPromoAdUnit::Rewarded) {
    // A load that finds nothing also drops the advert held before it.
    DestroyCpRewarded();
    return false;
  }
  DestroyCpRewarded();
  cpRewarded = ad;
  std::weak_ptr<bool> alive = alive_;
  cpTokens_[0] = ad->Clicked.Subscribe([this, alive] {
    if (alive.lock()) OnVideoClickEvent();
  });
  cpTokens_[1] = ad->Shown.Subscribe([this, alive] {
    if (alive.lock()) OnVideoDisplayEvent(lastPlacement);
  });
  cpTokens_[2] = ad->Hidden.Subscribe([this, alive] {
    if (!alive.lock()) return;
    StartRoutine(AtEndOfFrame([this] {
      // The spent advert goes before its end is told, so that a listener asking for the
      // next video gets a fresh one.
      const bool rewarded = cpRewarded && cpRewarded->GrantReward();
      DestroyCpRewarded();
      if (rewarded) {
        OnVideoSuccessEvent();
      } else {
        OnVideoCanceledEvent();
      }
      // A listener told just above may already have loaded the next advert; loading again would
      // throw that one away.
      if (!cpRewarded) LoadCpRewarded();
    }));
  });
  cpTokens_[3] = ad->ShowFailed.Subscribe([this, alive] {
    if (!alive.lock()) return;
    StartRoutine(AtEndOfFrame([this] {
      DestroyCpRewarded();
      OnVideoFailEvent(lastPlacement);
      if (!cpRewarded) LoadCpRewarded();
    }));
  });
  return true;
}

void RewardedMechanism::DestroyCpRewarded() {
  if (!cpRewarded) return;
  // Emptied before the calls below, so a callback raised during Destroy finds no advert held; the
  // local pointer keeps it alive until they are done.
  std::shared_ptr<ICrossPromoAd> ad = std::move(cpRewarded);
  cpRewarded.reset();
  ad->Clicked.Unsubscribe(cpTokens_[0]);
  ad->Shown.Unsubscribe(cpTokens_[1]);
  ad->Hidden.Unsubscribe(cpTokens_[2]);
  ad->ShowFailed.Unsubscribe(cpTokens_[3]);
  ad->Destroy();
}

}  // namespace rampline::sdk
