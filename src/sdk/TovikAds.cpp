// The advert side of the facade: the mechanisms, the show and ready calls, and the
// provider steps of the ad start (its creation, consent, the event wiring, its start
// and the hand-over to the mechanisms).
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "platform/ApplicationInfo.h"
#include "platform/AttributionSdk.h"
#include "privacy/IConsentService.h"
#include "sdk/BannerMechanism.h"
#include "sdk/HuaweiAdsService.h"
#include "sdk/IAdsProvider.h"
#include "sdk/InterstitialMechanism.h"
#include "sdk/IronSourceProvider.h"
#include "sdk/AnalyticsTracker.h"
#include "sdk/AppsFlyerProvider.h"
#include "sdk/ConversionValueReporter.h"
#include "sdk/FirebaseBinding.h"
#include "sdk/FirebaseCrashlyticsService.h"
#include "sdk/FirebaseManager.h"
#include "sdk/RewardedMechanism.h"
#include "sdk/Tovik.h"

namespace rampline::sdk {
namespace {

constexpr const char* kAlternativeServicesSuffix = ".huawei";

// The alternative provider is a plain object, not a component: it is kept here for
// the process, and the next provider start (a new engine in tests) replaces it.
std::unique_ptr<HuaweiAdsService>& AlternativeProvider() {
  static std::unique_ptr<HuaweiAdsService> provider;
  return provider;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

bool Tovik::IsInterstitialReady(const std::string& placement) {
  if (wasDestroyed || !instance || !instance->interstitialMechanism) return false;
  return instance->interstitialMechanism->IsInterstitialReady(placement);
}

void Tovik::ShowInterstitial(const std::string& placement) {
  if (wasDestroyed || !instance || !instance->interstitialMechanism) return;
  InterstitialMechanism* mechanism = instance->interstitialMechanism.get();
  if (mechanism->IsInterstitialReady(placement)) {
    // The banner steps aside for the full-screen advert but stays wanted.
    if (BannerMechanism* banner = instance->bannerMechanism.get()) banner->FullscreenAdStarting();
  }
  mechanism->ShowInterstitial(placement);
}

bool Tovik::IsRewardedReady(const std::string& placement) {
  if (wasDestroyed || !instance || !instance->rewardedMechanism) return false;
  return instance->rewardedMechanism->IsRewardedReady(placement);
}

bool Tovik::IsRewardedShowed() {
  if (wasDestroyed || !instance || !instance->rewardedMechanism) return false;
  return instance->rewardedMechanism->IsRewardedShowed();
}

void Tovik::ShowRewarded(const std::string& placement) {
  if (wasDestroyed || !instance || !instance->rewardedMechanism) return;
  RewardedMechanism* mechanism = instance->rewardedMechanism.get();
  if (mechanism->IsRewardedReady(placement)) {
    if (BannerMechanism* banner = instance->bannerMechanism.get()) banner->FullscreenAdStarting();
  }
  mechanism->ShowRewarded(placement);
}

void Tovik::ShowBanner() {
  if (wasDestroyed || !instance || !instance->bannerMechanism) return;
  instance->bannerMechanism->ShowBanner();
}

void Tovik::HideBanner() {
  if (wasDestroyed || !instance || !instance->bannerMechanism) return;
  instance->bannerMechanism->HideBanner(true);
}

void Tovik::StartCachingInterstitial() {
  if (wasDestroyed || !instance || !instance->adsProvider) return;
  instance->adsProvider->StartCachingInterstitial();
}

void Tovik::CreateAdMechanisms() {
  auto* interstitial = AddChild<InterstitialMechanism>(InterstitialMechanism::kObjectName);
  interstitialMechanism = interstitial;
  interstitial->Initialize();
  auto* rewarded = AddChild<RewardedMechanism>(RewardedMechanism::kObjectName);
  rewardedMechanism = rewarded;
  rewarded->Initialize();

  // The mechanisms' events reach the game from the start, not only once a provider
  // exists: a request made before then still ends in its failure one frame later,
  // and a wrapper that muted the game for it hears back.
  interstitial->InterstitialDisplayEvent.Subscribe([this](const std::string& placement) {
    if (AnalyticsTracker* tracker = analyticsTracker.get()) tracker->TrackDisplay(AdType::interstitial, placement);
    InterstitialDisplayEvent.Raise();
  });
  interstitial->InterstitialClickEvent.Subscribe([] { InterstitialClickEvent.Raise(); });
  interstitial->InterstitialCloseEvent.Subscribe([] { InterstitialCloseEvent.Raise(); });
  interstitial->InterstitialFailEvent.Subscribe([] { InterstitialFailEvent.Raise(); });
  rewarded->VideoCachedSuccessfulEvent.Subscribe([this] {
    if (AnalyticsTracker* tracker = analyticsTracker.get()) tracker->TrackFill(AdType::rewarded);
  });
  rewarded->VideoCanceledEvent.Subscribe([this] {
    VideoCancelEvent.Raise();
    if (AnalyticsTracker* tracker = analyticsTracker.get()) tracker->TrackFill(AdType::rewarded);
  });
  rewarded->VideoClickEvent.Subscribe([] { VideoClickEvent.Raise(); });
  rewarded->VideoSuccessEvent.Subscribe([] { VideoSuccessEvent.Raise(); });
  rewarded->VideoFailEvent.Subscribe([this](const std::string& placement) {
    if (AnalyticsTracker* tracker = analyticsTracker.get()) tracker->TrackAdFail(AdType::rewarded, placement);
    VideoFailEvent.Raise();
  });
  rewarded->VideoDisplayEvent.Subscribe([this](const std::string& placement) {
    if (AnalyticsTracker* tracker = analyticsTracker.get()) tracker->TrackDisplay(AdType::rewarded, placement);
    VideoDisplayEvent.Raise();
  });
}

void Tovik::EnsureBannerMechanism() {
  if (engine().FindObject(BannerMechanism::kObjectName, true)) return;
  auto* banner = AddChild<BannerMechanism>(BannerMechanism::kObjectName);
  bannerMechanism = banner;
  banner->BannerShown.Subscribe([] { BannerDisplayEvent.Raise(); });
}

void Tovik::CreateProvider(bool manualInterstitialCaching) {
  // Builds for devices with only the alternative mobile services carry this suffix.
  if (EndsWith(platform::ApplicationIdentifier(), kAlternativeServicesSuffix)) {
    AlternativeProvider() = std::make_unique<HuaweiAdsService>();
    adsProvider = AlternativeProvider().get();
  } else {
    adsProvider = AddChild<IronSourceProvider>(IronSourceProvider::kObjectName);
  }
  const auto consent = consentService();
  adsProvider->SetConsent(consent && consent->GetConsentStatus(Talvane::Consent::ConsentType::PrivacyPolicy) ==
                                         Talvane::Consent::ConsentStatus::Granted);
  adsProvider->BannerShowEvent.Subscribe([] { BannerDisplayEvent.Raise(); });
  if (appsFlyer) platform::AttributionSdk::SetAdditionalData({{"mediation", providerTag}});
  adsProvider->Initialize(!manualInterstitialCaching);
  if (BannerMechanism* banner = bannerMechanism.get()) banner->SetAdsProvider(adsProvider);
  if (InterstitialMechanism* interstitial = interstitialMechanism.get()) interstitial->SetAdsProvider(adsProvider);
  if (RewardedMechanism* rewarded = rewardedMechanism.get()) rewarded->SetAdsProvider(adsProvider);
}

}  // namespace rampline::sdk
