/*
 * Gathers the advert side of a running game into JSON, for reading from outside the classes that
 * hold it. One entry point walks from the game's wrapper through the SDK mechanisms and the active
 * provider to the test network and the sound volume; the other lists the remote switches with the
 * value in force and where it came from. Nothing is kept between calls, so each result is a fresh
 * snapshot. Objects are looked up in the engine, and one that is not found leaves its section out
 * instead of failing the dump.
 */
#include "app/AdsState.h"

#include <utility>

#include "app/AppService.h"
#include "app/RemoteParams.h"
#include "app/TovikSaveKeys.h"
#include "app/TovikWrapper.h"
#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "platform/TestAdNetwork.h"
#include "sdk/BannerMechanism.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/HuaweiAdsService.h"
#include "sdk/InterstitialMechanism.h"
#include "sdk/ParameterOverrides.h"
#include "sdk/IronSourceProvider.h"
#include "sdk/RewardedMechanism.h"
#include "sdk/Tovik.h"

namespace rampline::app {
namespace {

// The stored pacing values are read first because they live in the preferences and can be reported
// without a wrapper. Both return paths carry them, so a reader can rely on "pacing" and "present"
// and must check "present" before using the other members.
nlohmann::json WrapperState(engine::Engine& engine) {
  engine::PreferenceStore& prefs = engine.prefs();
  // The fallbacks make a key that was never stored look the same as one stored as 0 or as empty
  // text. The preference keys double as the JSON member names, so renaming a key also changes the
  // output.
  nlohmann::json pacing = {
      {TovikSaveKeys::InterstitialPlacementCounter, prefs.GetInt(TovikSaveKeys::InterstitialPlacementCounter, 0)},
      {TovikSaveKeys::FirstIntertitialShown, prefs.GetInt(TovikSaveKeys::FirstIntertitialShown, 0)},
      {TovikSaveKeys::LastInterstitialTime, prefs.GetString(TovikSaveKeys::LastInterstitialTime, "")},
      {TovikSaveKeys::RateUsWasShown, prefs.GetInt(TovikSaveKeys::RateUsWasShown, 0)},
      {TovikSaveKeys::RateUsCounter, prefs.GetInt(TovikSaveKeys::RateUsCounter, 0)},
      {TovikSaveKeys::AlreadyRated, prefs.GetInt(TovikSaveKeys::AlreadyRated, 0)}};
  // Looked up, not asked for: asking would make the service.
  AppService* service = engine.FindObjectOfType<AppService>(true);
  // A missing service, a service without a wrapper and a wrapper of another type all end as null
  // here, and so all report "present" as false.
  auto* wrapper = service ? dynamic_cast<TovikWrapper*>(service->Wrapper()) : nullptr;
  if (!wrapper) return {{"present", false}, {"pacing", std::move(pacing)}};
  return {{"present", true},
          {"isInitialized", wrapper->IsInitializedFlag()},
          {"tovikInitialized", wrapper->TovikInitialized()},
          {"reviewMode", wrapper->IsReviewMode()},
          {"skipNextInterstitial", wrapper->SkipNextInterstitial()},
          {"isShowingAd", wrapper->IsShowingAd()},
          {"videoCallbackWaiting", wrapper->HasVideoCallback()},
          {"secondsSinceLastReset", wrapper->SecondsSinceLastReset()},
          {"pacing", std::move(pacing)}};
}

}  // namespace

// "wrapper" is the one section written unconditionally, so the result is an object even when no
// advert component exists. For the other sections a missing member means that the object was not
// found, not that its values are zero.
nlohmann::json DumpAdsState(engine::Engine& engine) {
  nlohmann::json ads;
  ads["wrapper"] = WrapperState(engine);
  // The provider pointer is reduced to whether it is set, which tells a mechanism that exists but
  // has no provider from one that is missing altogether.
  if (auto* m = engine.FindObjectOfType<sdk::InterstitialMechanism>(true)) {
    ads["interstitialMechanism"] = {{"normalAdsCounter", m->NormalAdsCounter()},
                                    {"cpInterstitialInterval", m->CpInterstitialInterval()},
                                    {"cpInterstitialLoaded", m->HasCpInterstitial()},
                                    {"lastPlacement", m->LastPlacement()},
                                    {"showBannerAgain", m->ShowBannerAgain()},
                                    {"hasProvider", m->AdsProvider() != nullptr}};
  }
  if (auto* m = engine.FindObjectOfType<sdk::RewardedMechanism>(true)) {
    ads["rewardedMechanism"] = {{"normalAdsCounter", m->NormalAdsCounter()},
                                {"cpRewardedInterval", m->CpRewardedInterval()},
                                {"cpRewardedLoaded", m->HasCpRewarded()},
                                {"lastPlacement", m->LastPlacement()},
                                {"hasProvider", m->AdsProvider() != nullptr}};
  }
  if (auto* m = engine.FindObjectOfType<sdk::BannerMechanism>(true)) {
    ads["bannerMechanism"] = {{"bannerOnScreen", m->bannerOnScreenFlag()},
                              {"bannerShouldBeShowed", m->BannerShouldBeShowed()},
                              {"interstitialOnScreen", m->InterstitialOnScreen()},
                              {"count", m->Count()},
                              {"interval", m->Interval()},
                              {"refreshTimer", m->RefreshTimer()},
                              {"timerRunning", m->TimerRunning()},
                              {"plimoOnScreen", m->PlimoOnScreen()},
                              {"plimoBannerTime", m->PlimoBannerTime()},
                              {"bannerQueued", m->BannerQueued()},
                              {"holdsCrossPromoBanner", m->HoldsCrossPromoBanner()}};
  }
  // The showed and canceled video counts come from the preferences, while the other values,
  // cancelRate included, come from the component. The two sources are reported side by side and
  // not reconciled.
  if (auto* p = engine.FindObjectOfType<sdk::IronSourceProvider>(true)) {
    ads["provider"] = {{"name", sdk::IronSourceProvider::AdMediationName},
                       {"consent", p->Consent()},
                       {"whileCachingInterstitial", p->WhileCachingInterstitial()},
                       {"isAdShow", p->IsAdShow()},
                       {"lastInterstitialPlacement", p->LastInterstitialPlacement()},
                       {"isVideoShowed", p->IsVideoShowed()},
                       {"wasRewarded", p->WasRewarded()},
                       {"lastRewardedPlacement", p->LastRewardedPlacement()},
                       {"isBannerCaching", p->IsBannerCaching()},
                       {"isBannerCached", p->IsBannerCached()},
                       {"isBannerVisible", p->IsBannerVisible()},
                       {"bannerShowed", p->BannerShowed()},
                       {"cancelRate", p->CancelRate()},
                       {sdk::IronSourceProvider::kShowedVideoKey,
                        engine.prefs().GetInt(sdk::IronSourceProvider::kShowedVideoKey, 0)},
                       {sdk::IronSourceProvider::kCanceledVideoKey,
                        engine.prefs().GetInt(sdk::IronSourceProvider::kCanceledVideoKey, 0)}};
  }
  // Fills the same "provider" section when no IronSource component was found, so at most one
  // provider is reported and "name" tells which members to expect. The started and destroyed
  // checks stand before Instance() so that a dump calls it only for an SDK that is up.
  if (!ads.contains("provider") && sdk::Tovik::States().started && !sdk::Tovik::WasDestroyed()) {
    sdk::Tovik* tovik = sdk::Tovik::Instance();
    // A null instance, no provider or a provider of another type leaves "provider" out.
    if (auto* h = tovik ? dynamic_cast<sdk::HuaweiAdsService*>(tovik->adsProvider) : nullptr) {
      ads["provider"] = {{"name", sdk::HuaweiAdsService::kTypeName},
                         {"proxy", h->GameObjectName()},
                         {"interstitialLoadDelay", h->InterstitialLoadDelay()},
                         {"videoLoadDelay", h->VideoLoadDelay()}};
    }
  }
  if (auto* network = engine.GetSystem<platform::TestAdNetwork>()) ads["network"] = network->State();
  if (auto* audio = engine::audio::AudioSystem::Of(engine)) ads["globalVolume"] = audio->globalVolume();
  return ads;
}

// Maps each switch key to its value and origin. Values are JSON strings even where they hold
// numbers or truth values, so a reader must convert them.
nlohmann::json DumpGameSwitches() {
  using K = RemoteParamKeys;
  using V = RemoteParamValues;
  // These fallbacks serve this report alone: changing one alters what is shown here for an unset
  // switch, not how the game behaves. A default changed elsewhere has to be repeated here to keep
  // the report true.
  const std::pair<const char*, const char*> switches[] = {
      {K::INTERSTITIALS_ACTIVE, V::TRUE_VALUE},
      {K::INTERSTITIAL_AD_TIME_INTERVAL, "0"},
      {K::INTERSTITIAL_AD_FREQUENCY_INTERVAL, "0"},
      {K::INTERSTITIAL_AD_INTERVAL_DEPENDENCY, V::AND},
      {K::INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT, "0"},
      {K::RV_RESET_INT_QUEUE, V::TRUE_VALUE},
      {K::BANNERS_ACTIVE, V::FALSE_VALUE},
      {K::VIDEO_PLACEMENT_CLAIM_CAR_ACTIVE, V::TRUE_VALUE},
      {K::CROSS_PROMO_ACTIVE, V::FALSE_VALUE},
      {K::REVIEW_MODE, "0"},
      {K::RATE_US_POPUP_ENABLED, V::TRUE_VALUE},
      {K::RATE_US_POPUP_FIRST_SHOW_LEVEL, "8"},
      {K::RATE_US_POPUP_TIME_INTERVAL, "10"},
      {K::RATE_US_POPUP_VERSION, V::SAFE},
      {K::SCENE_ORDER, ""},
      {K::MANUAL_BOOST_ENABLED, V::TRUE_VALUE},
      {K::FIRST_LAUNCH_UPGRADE_BUTTONS, V::FALSE_VALUE},
      {K::STEERING_ENABLED, V::FALSE_VALUE},
  };
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, fallback] : switches) {
    const std::string remote = sdk::FirebaseRemoteConfig::GetValueForKey(key);
    // An override is tested first, so it wins the label whatever the look-up returned. Without
    // one, an empty answer counts as unset: for RATE_US_POPUP_FIRST_SHOW_LEVEL it gives value "8"
    // with origin "default", while an answer of "5" gives "5" with origin "remote".
    const char* origin = sdk::ParameterOverrides::Find(key) ? "override" : remote.empty() ? "default" : "remote";
    out[key] = {{"value", remote.empty() ? fallback : remote}, {"origin", origin}};
  }
  return out;
}

}  // namespace rampline::app
