/*
 * Drives a native advert plugin and reports its outcomes as events. Initialize finds the plugin,
 * attaches this service to the proxy, passes the advert ids and schedules the first loads. From
 * then on each plugin answer travels through the proxy to OnAnswer, which raises the matching
 * event and, where needed, schedules another load after a wait. Later plugin calls go through Call
 * and CallBool, which do nothing or give false while there is no plugin object. SetConsent has to
 * come before Initialize, because the flag is sent only there.
 */
#include "sdk/HuaweiAdsService.h"

#include <algorithm>
#include <cctype>
#include <functional>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Routine.h"
#include "platform/NativeBridge.h"
#include "sdk/Tovik.h"

namespace rampline::sdk {
namespace {

void Log(std::string_view operation) {
  engine::EngineLog::Info(std::string(HuaweiAdsService::kTypeName) + "::" + std::string(operation));
}

// The callback is taken by value so that the coroutine keeps its own copy during the wait.
engine::Routine AfterRealSeconds(float seconds, std::function<void()> then) {
  co_await engine::WaitRealSeconds{seconds};
  then();
}

std::string Lower(std::string text) {
  // The cast to unsigned char is needed because tolower is undefined for negative char values
  // other than EOF.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

void HuaweiAdsComponent::OnNativeMessage(std::string_view operation, std::string_view) {
  engine::EngineLog::Info(std::string(kTypeName) + "::" + std::string(operation));
  // Service is null once the service has detached itself; answers that arrive later are only
  // logged.
  if (Service) Service->OnAnswer(operation);
}

HuaweiAdsService::HuaweiAdsService(LocalParameter localParameter)
    : localParameter_(localParameter ? std::move(localParameter)
                                     : [](std::string_view key) { return Tovik::GetLocalParameter(key); }) {}

HuaweiAdsService::~HuaweiAdsService() {
  // Expires the weak pointers held by pending waits, so their callbacks do nothing. The proxy is
  // detached only if it still points here, since another service may have taken it over.
  alive_.reset();
  if (HuaweiAdsComponent* proxy = Proxy(); proxy && proxy->Service == this) proxy->Service = nullptr;
}

HuaweiAdsComponent* HuaweiAdsService::Proxy() {
  // The name is empty until Initialize has read it from the plugin class.
  if (gameObjectName.empty()) return nullptr;
  return Talvane::Utility::NativeProxyUtility::GetNativeProxy<HuaweiAdsComponent>(gameObjectName);
}

bool HuaweiAdsService::CallBool(const char* method) {
  return javaObject && platform::AsBool(javaObject->Call(method, {}));
}

void HuaweiAdsService::Call(const char* method) {
  if (javaObject) javaObject->Call(method, {});
}

void HuaweiAdsService::Initialize(bool autoInterstitialCaching) {
  Log("Initialize");
  shouldAutoloadInterstitials = autoInterstitialCaching;
  javaClass = platform::NativeClasses::Find(kPluginClass);
  // Leaving here keeps the proxy name empty and the plugin object null, so later loads and shows
  // reach no plugin.
  if (!javaClass) {
    engine::EngineLog::Error(std::string(kTypeName) + "::Initialize: the plugin class " + kPluginClass +
                             " is missing; no adverts on this device");
    return;
  }
  javaObject = platform::AsObject(platform::NativeClasses::CallStatic(kPluginClass, "getInstance"));
  gameObjectName = javaClass->GetStringField(kProxyNameField);
  if (auto* proxy = Talvane::Utility::NativeProxyUtility::GetOrAddNativeProxy<HuaweiAdsComponent>(gameObjectName)) {
    // Attached before the plugin's initialize call, so that an answer sent during that call
    // already finds its service.
    proxy->Service = this;
  }
  interstitialId = localParameter_("HUAWEI_ADS_INTERSTITIAL_ID");
  videoId = localParameter_("HUAWEI_ADS_VIDEO_ID");
  bannerId = localParameter_("HUAWEI_ADS_BANNER_ID");
  if (javaObject) {
    javaObject->Call("initialize", {interstitialId, videoId, bannerId});
    // Only the word true, in upper or lower case, turns test mode on: "TRUE" does, "1" does not.
    javaObject->Call("setTestMode", {Lower(localParameter_("HUAWEI_ADS_TEST_MODE")) == "true"});
    javaObject->Call("setConsent", {hasConsent});
  }
  // Interstitials load ahead only on request, while rewarded videos do so in either case.
  if (shouldAutoloadInterstitials) StartLoadingNextInterstitial();
  StartLoadingNextVideo();
}

void HuaweiAdsService::SetConsent(bool consent) {
  Log("SetConsent");
  hasConsent = consent;
}

void HuaweiAdsService::StartCachingInterstitial() {
  Log("StartCachingInterstitial");
  Call("loadInterstitial");
}

bool HuaweiAdsService::IsInterstitialReady(const std::string&) {
  Log("IsInterstitialReady");
  return CallBool("isInterstitialLoaded");
}

void HuaweiAdsService::ShowAdWithLocation(const std::string&) {
  Log("ShowAdWithLocation");
  // A loaded interstitial is shown. One still loading is left alone, and otherwise a load is
  // requested, which does not show the advert when it ends.
  if (CallBool("isInterstitialLoaded")) {
    Call("showInterstitial");
  } else if (!CallBool("isInterstitialLoading")) {
    Call("loadInterstitial");
  }
}

bool HuaweiAdsService::IsVideoAvailable(const std::string&) {
  Log("IsVideoAvailable");
  return CallBool("isRewardedVideoLoaded");
}

bool HuaweiAdsService::IsVideoShowed() {
  Log("IsVideoShowed");
  return CallBool("isRewardedVideoShown");
}

void HuaweiAdsService::ShowVideo(const std::string&) {
  Log("ShowVideo");
  if (CallBool("isRewardedVideoLoaded")) {
    Call("showRewardedVideo");
  } else {
    // Reports the configured video id, not the placement passed in. No load is requested here.
    VideoFailEvent.Raise(videoId);
  }
}

void HuaweiAdsService::ShowBanner() {
  Log("ShowBanner");
  // Remembers the wish while the banner loads: when the load succeeds, OnAnswer calls this method
  // again, which then takes the show branch.
  bannerWanted = true;
  if (IsBannerLoaded()) {
    Call("showBanner");
  } else {
    Call("loadBanner");
  }
}

void HuaweiAdsService::HideBanner() {
  Log("HideBanner");
  bannerWanted = false;
  Call("hideBanner");
}

void HuaweiAdsService::LoadVideo() {
  Log("LoadVideo");
  Call("loadRewardedVideo");
}

bool HuaweiAdsService::IsBannerLoaded() { return CallBool("isBannerLoaded"); }

void HuaweiAdsService::InvokeBannerShowEvent() {
  Log("InvokeBannerShowEvent");
  BannerShowEvent.Raise();
}

void HuaweiAdsService::StartLoadingNextInterstitial() {
  Log("StartLoadingNextInterstitial");
  if (CallBool("isInterstitialLoaded")) return;
  HuaweiAdsComponent* proxy = Proxy();
  if (!proxy) return;
  std::weak_ptr<bool> alive = alive_;
  // The delay is copied now, so a later change affects only the next wait. The callback holds a
  // plain this, which is used only if the alive token still exists; otherwise a wait that outlives
  // the service would touch freed memory.
  proxy->StartRoutine(AfterRealSeconds(interstitialLoadDelay, [this, alive] {
    if (alive.lock()) StartCachingInterstitial();
  }));
}

void HuaweiAdsService::StartLoadingNextVideo() {
  Log("StartLoadingNextVideo");
  // A video that is already loaded needs no new request.
  if (CallBool("isRewardedVideoLoaded")) return;
  HuaweiAdsComponent* proxy = Proxy();
  if (!proxy) return;
  std::weak_ptr<bool> alive = alive_;
  proxy->StartRoutine(AfterRealSeconds(videoLoadDelay, [this, alive] {
    if (alive.lock()) LoadVideo();
  }));
}

// Names are matched exactly, and an unknown answer is ignored.
void HuaweiAdsService::OnAnswer(std::string_view answer) {
  if (answer == "OnInterstitialLoadSucceeded") {
    InterstitialCachedSuccessfulEvent.Raise();
    interstitialLoadDelay = STARTING_INTERSTITIAL_LOAD_DELAY;
  } else if (answer == "OnInterstitialLoadFailed") {
    InterstitialCachedFailEvent.Raise();
    // Doubled before the retry is scheduled, so the first retry waits 1 second, not 0.5. Further
    // failures give 2, 4, 8, 16 and 32; the seventh reaches 64, where the delay stays until a load
    // succeeds.
    interstitialLoadDelay = std::min(interstitialLoadDelay * 2.f, kMaximumLoadDelay);
    if (shouldAutoloadInterstitials) StartLoadingNextInterstitial();
  } else if (answer == "OnInterstitialOpened") {
    InterstitialDisplayEvent.Raise(interstitialId);
  } else if (answer == "OnInterstitialClicked") {
    InterstitialClickedEvent.Raise();
  } else if (answer == "OnInterstitialClosed") {
    EndOfAdEvent.Raise();
    if (shouldAutoloadInterstitials) StartLoadingNextInterstitial();
  } else if (answer == "OnInterstitialFailed") {
    AdFailEvent.Raise();
  } else if (answer == "OnVideoLoadSucceeded") {
    VideoCachedSuccessfulEvent.Raise();
    videoLoadDelay = STARTING_VIDEO_LOAD_DELAY;
  } else if (answer == "OnVideoLoadFailed") {
    VideoCachedFailEvent.Raise();
    // Videos keep their own delay, so failing interstitials do not slow them down.
    videoLoadDelay = std::min(videoLoadDelay * 2.f, kMaximumLoadDelay);
    StartLoadingNextVideo();
  } else if (answer == "OnVideoOpened") {
    VideoDisplayEvent.Raise(videoId);
  } else if (answer == "OnVideoClicked") {
    VideoClickEvent.Raise();
  } else if (answer == "OnVideoClosed") {
    // Only prepares the next video. Closing raises no event, because reward and cancel arrive as
    // answers of their own.
    StartLoadingNextVideo();
  } else if (answer == "OnVideoFinished") {
    // Nothing: the reward or the cancel follows.
  } else if (answer == "OnVideoCancelled") {
    VideoCaneceledEvent.Raise();
  } else if (answer == "OnVideoRewarded") {
    VideoSuccessEvent.Raise();
  } else if (answer == "OnVideoFailed") {
    VideoFailEvent.Raise(videoId);
  } else if (answer == "OnBannerLoadSucceeded") {
    // Hidden while it loaded (a full-screen advert came up): it waits for the next show.
    if (bannerWanted) ShowBanner();
  } else if (answer == "OnBannerLoadFailed") {
    // Not retried: the next ShowBanner asks again.
  } else if (answer == "OnBannerOpened") {
    BannerShowEvent.Raise();
  } else if (answer == "OnBannerClicked") {
    ClickOnBannerEvent.Raise(bannerId);
  } else if (answer == "OnBannerClosed") {
    BannerHideEvent.Raise();
  } else if (answer == "OnBannerFailed") {
    BannerIsNotShownEvent.Raise();
  }
}

}  // namespace rampline::sdk
