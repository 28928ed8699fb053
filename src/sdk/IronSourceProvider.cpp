/*
 * Brings up the ad-mediation SDK and ties its events to the provider's handlers. Initialize sends
 * the user segment, subscribes the handlers and applies consent before it calls Init, so the SDK
 * starts with all of them in place. From then on SDK events come in through one guard that checks
 * the provider still exists, and go on to the handlers for each ad format or to impression
 * reporting. The stored video counters close a loop: AddToCounter writes them, and the next start
 * turns them into the segment's cancel rate.
 */
#include "sdk/IronSourceProvider.h"

#include <charconv>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Routine.h"
#include "platform/InstalledApplications.h"
#include "platform/SocialAdSettings.h"
#include "platform/SystemMemory.h"
#include "platform/TestAdNetwork.h"
#include "sdk/AdImpressionTracking.h"
#include "sdk/Tovik.h"
#include "sdk/WhitelistMechanism.h"

namespace rampline::sdk {
namespace {

// An existing whitelist mechanism gives the answer; without one, the same list of apps is probed
// here, stopping at the first that has a launch intent.
bool SocialAppInstalled() {
  if (WhitelistMechanism* whitelist = WhitelistMechanism::Instance()) return whitelist->IsAnySocialAppInstalled();
  for (const char* app : WhitelistMechanism::kSocialApps) {
    if (platform::HasLaunchIntent(app)) return true;
  }
  return false;
}

// `then` is taken by value so that the coroutine frame owns it across the wait; a reference to the
// caller's temporary would dangle by the next frame.
engine::Routine NextFrameThen(std::function<void()> then) {
  co_await engine::NextFrame{};
  then();
}

// Shortest text that reads back as the same float, with a decimal point whatever
// the locale (the segment is compared as text on the network's side).
std::string DecimalText(float value) {
  // 32 characters hold the shortest form of any float, so the error code needs no check. to_chars
  // writes no terminator, hence the string is bounded by result.ptr. A rate of 25 reads "25".
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// The search resumes after the inserted text, so a `to` that contains `from` is not replaced
// again. `from` must not be empty: it would match at every position and the loop would not end.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

}  // namespace

// The function-local static is made on first use, so a maker can be registered before other
// statics are ready. It is empty until SetMaker runs, and Initialize then makes no tracker.
const AdImpressionTracking::Maker& AdImpressionTracking::GetMaker() {
  static Maker maker;
  return maker;
}

void AdImpressionTracking::SetMaker(Maker maker) {
  // Casting const away is well defined here because the static behind the reference is not const.
  // Initialize reads the maker, so it has to be set before that call.
  const_cast<Maker&>(GetMaker()) = std::move(maker);
}

// Resolved on first use and kept. The pointer is not owned.
platform::AdMediationSdk& IronSourceProvider::Sdk() {
  if (!sdk_) sdk_ = &platform::TestAdNetwork::Of(engine());
  return *sdk_;
}

float IronSourceProvider::VideoCancelRate(int showed, int canceled) {
  // Also keeps the division below from a zero or negative count. With 12 shown and 3 canceled the
  // result is 25; more canceled than shown is held at 100.
  if (showed < 1 || canceled < 1) return 0.f;
  if (canceled > showed) return 100.f;
  return 100.f * static_cast<float>(canceled) / static_cast<float>(showed);
}

float IronSourceProvider::CancelRate() {
  return VideoCancelRate(engine().prefs().GetInt(kShowedVideoKey, 0),
                         engine().prefs().GetInt(kCanceledVideoKey, 0));
}

std::map<std::string, std::string> IronSourceProvider::BuildSegment() {
  std::map<std::string, std::string> segment;
  const std::string name = Tovik::GetRemoteParameter("ironsource_segment_custom_property_name");
  const std::string value = Tovik::GetRemoteParameter("ironsource_segment_custom_property_value");
  // The custom property needs both a name and a value. It goes in first, so a remote name equal to
  // a fixed key such as "RAMMemory" is overwritten by the fixed value.
  if (!name.empty() && !value.empty()) segment[name] = value;
  segment["CancelPercent"] = DecimalText(CancelRate());
  segment["RAMMemory"] = std::to_string(platform::SystemMemoryMegabytes());
  // A version such as "1.2.3" is sent as "1dot2dot3".
  segment["TovikVersion"] = Replace(TovikVersion::Version, ".", "dot");
  engine::PreferenceStore& prefs = engine().prefs();
  // Left out when no source was stored. Dashes, underscores and blanks are dropped, so
  // "my_ad-source" is sent as "myadsource".
  if (prefs.HasKey(kAdSourceKey)) {
    std::string source = prefs.GetString(kAdSourceKey, "");
    std::erase_if(source, [](char c) { return c == '-' || c == '_' || c == ' '; });
    segment["AdSource"] = source;
  }
  segment["FbInstalled"] = SocialAppInstalled() ? "TRUE" : "FALSE";
  return segment;
}

void IronSourceProvider::Initialize(bool autoInterstitialCaching) {
  engine::EngineLog::Info("START Init IronSource");
  const std::string appKey = Tovik::GetLocalParameter("IronSource_id");
  if (const auto& maker = AdImpressionTracking::GetMaker()) {
    engine::SceneObject* child = engine().CreateObject(AdImpressionTracking::kObjectName, &sceneObject());
    // The maker may return null; impressions then skip the tracker but are still sent as events.
    impressionTracker = maker(*child);
    if (impressionTracker) impressionTracker->Initialize();
  }
  Sdk().SetSegment(BuildSegment());
  Sdk().SetClientSideCallbacks(true);
  // Subscribed ahead of Init, so events raised during start-up already find their handlers.
  SubscribeCallbacks();
  isBannerVisible = false;
  bannerShowed = false;
  isBannerCaching = false;
  // The only place where the flag kept by SetConsent is passed on, so SetConsent has to come
  // before Initialize.
  ApplyConsent();
  Sdk().Init(appKey);
  if (autoInterstitialCaching) {
    // The first load waits a frame, so its request event is raised after Initialize has returned.
    StartRoutine(NextFrameThen([this] { LoadInterstitial(); }));
  }
  engine::EngineLog::Info("END Init IronSource");
}

void IronSourceProvider::ApplyConsent() {
  if (consent) platform::SocialAdSettings::setDataProcessingOptions({}, 0, 0);
  Sdk().SetConsent(consent);
  // The flag is the inverse of consent: consent given sends "false".
  Sdk().SetMetaData("do_not_sell", consent ? "false" : "true");
}

void IronSourceProvider::SubscribeCallbacks() {
  // A repeated Initialize must not subscribe again, or each SDK event would be handled twice.
  if (subscribed_) return;
  subscribed_ = true;
  platform::AdMediationSdk& sdk = Sdk();
  // Held weakly: a strong copy inside the handlers would keep the flag alive after OnDestroy and
  // defeat the check.
  std::weak_ptr<bool> alive = alive_;
  // Every handler first checks that the provider still exists.
  auto guard = [alive](auto handler) {
    // Generic in its arguments, so one guard fits events with none, a string, a bool or impression
    // data.
    return [alive, handler](auto&&... args) {
      if (alive.lock()) handler(args...);
    };
  };
  sdk.SegmentReceived.Subscribe(guard([](const std::string& segment) {
    engine::EngineLog::Info("IronSourceProvider :: onSegmentReceivedEvent :: " + segment);
  }));
  sdk.ImpressionData.Subscribe(guard([this](const platform::AdImpressionData& data) { OnImpression(data); }));
  sdk.InterstitialReady.Subscribe(guard([this] { OnInterstitialReady(); }));
  sdk.InterstitialLoadFailed.Subscribe(guard([this](const std::string&) { OnInterstitialLoadFailed(); }));
  sdk.InterstitialOpened.Subscribe(guard([this] { OnInterstitialOpened(); }));
  sdk.InterstitialShowSucceeded.Subscribe(guard([] {
    engine::EngineLog::Info("IronSourceProvider :: OnInterstitialAdShowSucceeded");
  }));
  sdk.InterstitialShowFailed.Subscribe(guard([this](const std::string&) { OnInterstitialShowFailed(); }));
  sdk.InterstitialClicked.Subscribe(guard([this] { OnInterstitialClicked(); }));
  sdk.InterstitialClosed.Subscribe(guard([this] { OnInterstitialClosed(); }));
  sdk.RewardedOpened.Subscribe(guard([this] { OnRewardedOpened(); }));
  sdk.RewardedRewarded.Subscribe(guard([this](const std::string& placement) { OnRewardedRewarded(placement); }));
  sdk.RewardedClosed.Subscribe(guard([this] { OnRewardedClosed(); }));
  sdk.RewardedShowFailed.Subscribe(guard([this](const std::string&) { OnRewardedShowFailed(); }));
  sdk.RewardedClicked.Subscribe(guard([this] { VideoClickEvent.Raise(); }));
  sdk.RewardedAvailabilityChanged.Subscribe(guard([this](bool available) { OnRewardedAvailabilityChanged(available); }));
  sdk.RewardedStarted.Subscribe(guard([] { engine::EngineLog::Info("IronSourceProvider :: VideoStartEvent"); }));
  sdk.RewardedEnded.Subscribe(guard([] { engine::EngineLog::Info("IronSourceProvider :: VideoEndEvent"); }));
  sdk.BannerLoaded.Subscribe(guard([this] { OnBannerLoaded(); }));
  sdk.BannerLoadFailed.Subscribe(guard([this](const std::string&) { OnBannerLoadFailed(); }));
  sdk.BannerClicked.Subscribe(guard([this] { ClickOnBannerEvent.Raise(AdMediationName); }));
}

void IronSourceProvider::OnImpression(const platform::AdImpressionData& impression) {
  // Only the exact text "TRUE" turns the tracker off, and the event below is sent either way.
  if (Tovik::GetParameter(kDisableImpressionDataKey) != "TRUE" && impressionTracker) {
    impressionTracker->TrackImpression(impression.AllData(), AdMediationName, impression.revenue);
  }
  // The tracker gets the revenue as reported, while the event gets a negative one as 0: -1 is sent
  // as 0.
  const double value = impression.revenue >= 0 ? impression.revenue : 0.0;
  Tovik::SendEvent("ad_impression", {{"ad_platform", "ironSource"},
                                     {"ad_source", impression.adNetwork},
                                     {"ad_format", impression.adUnit},
                                     {"ad_unit_name", impression.instanceName},
                                     {"currency", "USD"},
                                     {"value", value}});
}

void IronSourceProvider::OnApplicationPause(bool paused) { Sdk().OnPause(paused); }

// Releases the one strong reference. The handlers stay subscribed but return at their check from
// here on.
void IronSourceProvider::OnDestroy() { alive_.reset(); }

// Saved at once, so the count outlives the run. Nothing stops it going below zero; VideoCancelRate
// reads such a count as a rate of 0.
void IronSourceProvider::AddToCounter(const char* key, int delta) {
  engine::PreferenceStore& prefs = engine().prefs();
  prefs.SetInt(key, prefs.GetInt(key, 0) + delta);
  prefs.Save();
}

}  // namespace rampline::sdk
