// The mediation provider's interstitials: at most one load outstanding, the
// network's placement capping respected, and the next load right after each show.
#include "engine/EngineLog.h"
#include "platform/AdMediationSdk.h"
#include "sdk/IronSourceProvider.h"

namespace rampline::sdk {

void IronSourceProvider::LoadInterstitial() {
  // One already loaded answers the load at once: nothing to wait for, no flag to clear.
  if (whileCachingInterstitial || Sdk().IsInterstitialReady()) return;
  engine::EngineLog::Info("IronSourceProvider :: LoadInterstitial");
  GetInterstitialRequestEvent.Raise();
  whileCachingInterstitial = true;
  Sdk().LoadInterstitial();
}

bool IronSourceProvider::IsInterstitialReady(const std::string& placement) {
  const bool loaded = Sdk().IsInterstitialReady();
  if (loaded && !Sdk().IsInterstitialPlacementCapped(placement)) return true;
  // Asking doubles as a load request when nothing is loaded; a loaded but capped advert only
  // answers false, since it is still there for another placement.
  if (!loaded) LoadInterstitial();
  return false;
}

void IronSourceProvider::StartCachingInterstitial() {
  if (!Sdk().IsInterstitialReady()) LoadInterstitial();
}

void IronSourceProvider::ShowAdWithLocation(const std::string& placement) {
  if (isAdShow) return;
  if (!Sdk().IsInterstitialPlacementCapped(placement) && Sdk().IsInterstitialReady()) {
    lastInterstitialPlacement = placement;
    // Set before the SDK call, because a close or show failure that arrives during the call would
    // be ignored while the flag is false.
    isAdShow = true;
    Sdk().ShowInterstitial(placement);
  } else {
    LoadInterstitial();
  }
}

void IronSourceProvider::OnInterstitialReady() {
  whileCachingInterstitial = false;
  InterstitialCachedSuccessfulEvent.Raise();
}

// No retry is started here; the next readiness check or caching request loads again.
void IronSourceProvider::OnInterstitialLoadFailed() {
  whileCachingInterstitial = false;
  InterstitialCachedFailEvent.Raise();
}

void IronSourceProvider::OnInterstitialOpened() { InterstitialDisplayEvent.Raise(lastInterstitialPlacement); }

void IronSourceProvider::OnInterstitialClicked() {
  engine::EngineLog::Info("IronSourceProvider :: OnInterstitialAdClicked");
  InterstitialClickedEvent.Raise();
}

void IronSourceProvider::OnInterstitialClosed() {
  engine::EngineLog::Info("IronSourceProvider :: OnInterstitialAdClosed");
  // A network that reports one close twice must not end two adverts.
  if (!isAdShow) return;
  isAdShow = false;
  EndOfAdEvent.Raise();
  LoadInterstitial();
}

void IronSourceProvider::OnInterstitialShowFailed() {
  if (!isAdShow) return;
  // Cleared before the event, so a handler may ask for another show; the guard above also drops a
  // failure reported after the close.
  isAdShow = false;
  AdFailEvent.Raise();
  LoadInterstitial();
}

}  // namespace rampline::sdk
