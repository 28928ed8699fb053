/*
 * Runs the start-up of the mobile SDK layer from one persistent scene component and answers the
 * game's parameter, analytics and crash-reporting calls through static methods. StartTovik creates
 * the component and StartUp loads the local configuration, adds the helpers and subscribes to
 * consent changes. From then on CheckAndInitProviders is the hub: it runs again after each consent
 * change and after the social SDK comes up, starting whatever the current statuses allow and
 * relying on flags to start things once. Adverts come last, since they need attribution and may
 * also wait for a remote fetch or conversion data.
 */
#include "sdk/Tovik.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <unordered_map>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "framework/core/Core.h"
#include "platform/SocialSdk.h"
#include "privacy/IConsentService.h"
#include "sdk/AnalyticsTracker.h"
#include "sdk/AppsFlyerProvider.h"
#include "sdk/ConversionValueReporter.h"
#include "sdk/FirebaseBinding.h"
#include "sdk/FirebaseCrashlyticsService.h"
#include "sdk/FirebaseMessagingService.h"
#include "sdk/NumberText.h"
#include "sdk/FirebaseManager.h"
#include "sdk/DeviceRegionMechanism.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/ParameterReads.h"
#include "sdk/ParameterOverrides.h"
#include "sdk/TesterGUI.h"
#include "sdk/WhitelistMechanism.h"

namespace rampline::sdk {

using Talvane::Consent::ConsentStatus;
using Talvane::Consent::ConsentType;

// These events are static and so outlive the component; a handler that captures a Tovik has to be
// unsubscribed before that object goes.
engine::Event<> Tovik::InitializationStartEvent;
engine::Event<> Tovik::InterstitialDisplayEvent;
engine::Event<> Tovik::InterstitialClickEvent;
engine::Event<> Tovik::InterstitialCloseEvent;
engine::Event<> Tovik::InterstitialFailEvent;
engine::Event<> Tovik::VideoDisplayEvent;
engine::Event<> Tovik::VideoClickEvent;
engine::Event<> Tovik::VideoSuccessEvent;
engine::Event<> Tovik::VideoCancelEvent;
engine::Event<> Tovik::VideoFailEvent;
engine::Event<> Tovik::BannerDisplayEvent;
engine::Event<> Tovik::BackFromBackgroundEvent;
engine::Event<> Tovik::FbInitComplete;
engine::Event<> Tovik::LoginInGCSuccessfullEvent;
engine::Event<> Tovik::LoginInGCFailEvent;
engine::Event<> Tovik::LoggedOutGC;

Tovik* Tovik::instance = nullptr;
// Once set, this blocks StartTovik and Instance, so a late call during shutdown cannot bring the
// component back; ResetForNewEngine clears it.
bool Tovik::wasDestroyed = false;
// Set by InitAds just before the ad provider is created, unlike the member adsInitialized, which
// is already true once AdStartRoutine has begun.
bool Tovik::initializationComplete = false;

namespace {

constexpr const char* kLog = "Tovik :: ";

// The cast to unsigned char matters: toupper has undefined behaviour for negative values, which a
// plain char can hold for non-ASCII bytes.
std::string Upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return text;
}

// A float of the local configuration, read as every remote and local number is (finite
// decimal text only: no "inf", no hexadecimal); `fallback` when absent or unparsable.
// `present` says whether the key is in the list at all, an empty value included.
float LocalFloat(std::string_view key, float fallback, bool* present = nullptr) {
  // An absent key and an empty value both give empty text here and so the fallback; only `present`
  // tells them apart.
  const std::string text = Tovik::GetLocalParameter(key);
  if (present) *present = Tovik::HasLocalParameter(key);
  return TryParseFloat(text).value_or(fallback);
}

// Without a consent service the answer is Unknown, which callers treat as "not asked yet" rather
// than as a refusal.
ConsentStatus StatusOf(ConsentType type) {
  auto consent = Tovik::consentService();
  return consent ? consent->GetConsentStatus(type) : ConsentStatus::Unknown;
}

}  // namespace

// Every subscription the facade holds, so that it can let go of all of them.
struct Tovik::Subscriptions {
  // The integers are subscription tokens and stay 0 until the matching Subscribe has run. Each has
  // one slot, so subscribing twice without releasing the first would lose its token.
  int consentChanged = 0;
  // Weak, so that holding the subscription does not keep a consent service alive after the
  // framework has dropped it.
  std::weak_ptr<Talvane::Consent::IConsentService> consentSource;
  int coreInitialized = 0;
  int coreWillDeinitialize = 0;
  int testerFetched = 0;
  int testerFailed = 0;
  int remoteInitialized = 0;
  int backFromBackground = 0;
  int waitFetched = 0;
  int waitFailed = 0;
  // True between LaunchAdsWhenReady subscribing to the fetch events and the first of them
  // arriving.
  bool waitingForFetch = false;
  int conversion = 0;
  // The provider whose conversion event is being waited for; InitAds uses it to find the
  // subscription again and then clears it.
  engine::Handle<AppsFlyerProvider> conversionSource;
};

// Defined here because Subscriptions is only complete in this file, and destroying the unique_ptr
// that holds it needs the complete type.
Tovik::~Tovik() = default;

// Does nothing when an instance exists or one has already been destroyed. With no current engine
// it logs and leaves `instance` null, so a later call can try again.
void Tovik::StartTovik() {
  if (wasDestroyed || instance) return;
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) {
    engine::EngineLog::Error(std::string(kLog) + "no running game to start in");
    return;
  }
  engine::SceneObject* object = engine->CreateObject(kObjectName);
  engine->DontDestroyOnLoad(object);
  // `instance` has to be set before StartUp runs, because StartUp reads the configuration through
  // the static GetLocalParameter, which answers empty text while there is no instance.
  instance = object->AddComponent<Tovik>();
  ParameterReads::AnswersChanged();
  instance->StartUp();
}

// Starts the component on first use. The result can still be null, either after destruction or
// when no engine is running, so callers have to check it.
Tovik* Tovik::Instance() {
  if (wasDestroyed) return nullptr;
  if (!instance) StartTovik();
  return instance;
}

// Puts the static state back to its initial values so that StartTovik can run again under another
// engine. It only forgets the old instance; it does not destroy it.
void Tovik::ResetForNewEngine() {
  instance = nullptr;
  wasDestroyed = false;
  ParameterReads::AnswersChanged();
  initializationComplete = false;
  FirebaseRemoteConfig::ResetForNewEngine();
  ParameterOverrides::ClearAll();
  platform::SocialSdk::Reset();
}

void Tovik::StartUp() {
  // Comes first because the later steps, CheckAndInitProviders among them, store their tokens here
  // without a null check.
  subscriptions_ = std::make_unique<Subscriptions>();
  // The local configuration.
  const std::filesystem::path list =
      engine().assets().root() / LocalConfiguration::kResourcePath;
  configuration = LocalConfiguration::Load(list.string());
  // Answers cached before the list was loaded may have lacked local values; moving to a new
  // generation makes GetParameter look them up again.
  ParameterReads::AnswersChanged();
  // The conversion-value reporter.
  conversionValueReporter = ConversionValueReporter::Create(GetLocalParameter("TOVIK_MidCore"));
  // The interstitial and rewarded mechanisms.
  CreateAdMechanisms();
  // Analytics and its app-instance id.
  AddChild<FirebaseManager>(FirebaseManager::kObjectName);
  FirebaseBinding::RequestAppInstanceId();
  // The first-run flag.
  if (engine().prefs().GetInt(kFirstSessionKey, 1) == 1) {
    // A missing preference reads as 1, so the first launch sees 1 and stores 0, and later launches
    // read 0. AdStartRoutine uses the flag to decide whether to wait for a deep link.
    isFirstSession = true;
    engine().prefs().SetInt(kFirstSessionKey, 0);
  }
  // Consent: start-up cannot go on without the consent service.
  auto consent = consentService();
  // The consent service therefore has to be registered before StartTovik is called.
  if (!consent) {
    engine::EngineLog::Error(std::string(kLog) +
                             "the consent service is not registered; start-up stops here");
    return;
  }
  subscriptions_->consentSource = consent;
  subscriptions_->consentChanged = consent->ConsentStatusChanged.Subscribe(
      [this](ConsentType, ConsentStatus) { OnConsentStatusChanged(); });
  // 9, 10. The auxiliary components and ad analytics.
  whitelistMechanism = AddChild<WhitelistMechanism>(WhitelistMechanism::kObjectName);
  deviceRegionMechanism = AddChild<DeviceRegionMechanism>(DeviceRegionMechanism::kObjectName);
  analyticsTracker = AddChild<AnalyticsTracker>(AnalyticsTracker::kObjectName);
  // The first pass is made directly, so statuses already known at this point are acted on without
  // waiting for a change.
  CheckAndInitProviders();
  // A framework restart brings a new consent service.
  subscriptions_->coreInitialized = Talvane::Core::InitializationSucceeded.Subscribe([this] {
    // Let go of the previous service first: the next lines overwrite both the source and the token
    // needed to unsubscribe from it.
    Unsubscribe();
    if (auto service = consentService()) {
      subscriptions_->consentSource = service;
      subscriptions_->consentChanged = service->ConsentStatusChanged.Subscribe(
          [this](ConsentType, ConsentStatus) { OnConsentStatusChanged(); });
    }
  });
  subscriptions_->coreWillDeinitialize =
      Talvane::Core::WillDeinitialize.Subscribe([this] { Unsubscribe(); });
  WatchForTesterGui();
}

// Releases only the consent subscription. If the service has already gone, the lock fails and
// there is nothing to release, so calling this twice in a row is harmless.
void Tovik::Unsubscribe() {
  if (auto source = subscriptions_->consentSource.lock()) {
    source->ConsentStatusChanged.Unsubscribe(subscriptions_->consentChanged);
  }
  subscriptions_->consentSource.reset();
}

// Waits for the first fetch outcome only. Success adds the panel if TESTER_GUI_ON is exactly
// "TRUE"; failure just ends the watch, so a later successful fetch does not add it.
void Tovik::WatchForTesterGui() {
  auto done = [this](bool fetched) {
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Unsubscribe(
        subscriptions_->testerFetched);
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Unsubscribe(
        subscriptions_->testerFailed);
    if (fetched && GetParameter("TESTER_GUI_ON") == "TRUE") {
      AddChild<TesterGUI>(TesterGUI::kObjectName);
    }
  };
  subscriptions_->testerFetched =
      FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
          [done] { done(true); });
  subscriptions_->testerFailed =
      FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Subscribe([done] { done(false); });
}

void Tovik::OnConsentStatusChanged() { CheckAndInitProviders(); }

// Listeners are told first; the pass that follows is what applies the social SDK options, since
// earlier passes skip them while the SDK is not initialized.
void Tovik::OnFbInitComplete() {
  FbInitComplete();
  CheckAndInitProviders();
}

// Any answer will do, a refusal included: only Unknown holds things back, and only when
// shouldWaitForAttPopup is set.
bool Tovik::AdvertisingIdentifierReady() const {
  return !shouldWaitForAttPopup ||
         StatusOf(ConsentType::AdvertisingIdentifier) != ConsentStatus::Unknown;
}

// Meant to be run repeatedly: appsFlyer, fConsent and adsInitialized keep the finished steps from
// starting again. With analytics consent still Unknown, for example, a first pass starts neither
// attribution, remote configuration nor adverts, but still sets up the banner mechanism and the
// social SDK. The order matters too: the advert step tests appsFlyer, which StartAttribution sets,
// so both can happen in the same pass.
void Tovik::CheckAndInitProviders() {
  if (!consentService()) return;
  const ConsentStatus analytics = StatusOf(ConsentType::Analytics);
  // Attribution.
  if (analytics != ConsentStatus::Unknown && !appsFlyer && AdvertisingIdentifierReady()) {
    StartAttribution();
  }
  // The banner mechanism.
  EnsureBannerMechanism();
  // Analytics consent and remote configuration.
  if (!fConsent && analytics != ConsentStatus::Unknown) ApplyAnalyticsConsent();
  // The ad provider.
  if (!adsInitialized && appsFlyer && AdvertisingIdentifierReady()) LaunchAdsWhenReady();
  // 5, 6. The social SDK.
  StartSocialSdk();
  // Usually has no effect in the pass that starts the SDK unless initialization finishes at once;
  // OnFbInitComplete brings another pass.
  ApplySocialSdkOptions();
  if (analyticsTracker) analyticsTracker->TrackNoTablet();
}

void Tovik::StartAttribution() {
  AppsFlyerProvider* provider = AddChild<AppsFlyerProvider>(AppsFlyerProvider::kObjectName);
  appsFlyer = provider;
  // The consent flag is set before Initialize so that the provider already has it when it starts.
  // This step is reached only with a known status, so false here means the user refused.
  provider->hasGdprConsent = StatusOf(ConsentType::Analytics) == ConsentStatus::Granted;
  provider->Initialize(GetLocalParameter("AppsFlyer_appId"), GetLocalParameter("AppsFlyer_devKey"));
}

// Runs for a refusal as well as a grant. Collection follows the answer, but remote configuration
// is started either way, and fConsent records that the answer was applied, not that it was yes.
void Tovik::ApplyAnalyticsConsent() {
  const bool granted = StatusOf(ConsentType::Analytics) == ConsentStatus::Granted;
  FirebaseBinding::SetConsent(granted);
  SetCrashlyticsCollectionEnabled(granted);
  (void)StartRoutine(StartRemoteConfig());
  fConsent = true;
}

// Launches at once unless initialize_after_remote_config is exactly "TRUE", no fetch has succeeded
// yet and the device uses the bridge. Otherwise it waits for the first fetch outcome, and a failed
// fetch launches adverts just as a successful one does.
void Tovik::LaunchAdsWhenReady() {
  const bool waitForFetch = GetLocalParameter("initialize_after_remote_config") == "TRUE" &&
                            !FirebaseRemoteConfig::FirebaseConfigFetched();
  // A device whose remote configuration makes no bridge calls never gets a fetch
  // answer: waiting for one would keep adverts off for good.
  if (!waitForFetch || !FirebaseRemoteConfig::UsesBridge()) {
    (void)StartRoutine(AdStartRoutine());
    return;
  }
  // While waiting, adsInitialized is still false, so each further CheckAndInitProviders pass comes
  // back here. Without this check it would subscribe again and overwrite the tokens that `launch`
  // needs to unsubscribe.
  if (subscriptions_->waitingForFetch) return;
  subscriptions_->waitingForFetch = true;
  auto launch = [this] {
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Unsubscribe(
        subscriptions_->waitFetched);
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Unsubscribe(
        subscriptions_->waitFailed);
    subscriptions_->waitingForFetch = false;
    if (!adsInitialized) (void)StartRoutine(AdStartRoutine());
  };
  subscriptions_->waitFetched =
      FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(launch);
  subscriptions_->waitFailed = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Subscribe(launch);
}

void Tovik::StartSocialSdk() {
  // If something else has already initialized the SDK, isFbInitStarted stays false and
  // FbInitComplete is not raised from here.
  if (isFbInitStarted || platform::SocialSdk::IsInitialized()) return;
  // Set before Init so that a completion callback that re-enters CheckAndInitProviders cannot
  // start it a second time.
  isFbInitStarted = true;
  platform::SocialSdkInitOptions options;
  options.appId = GetLocalParameter("Facebook_appId");
  options.cookie = true;
  options.logging = true;
  options.status = true;
  options.xfbml = false;
  options.frictionlessRequests = true;
  options.javascriptSDKLocale = "en_US";
  // The callback may arrive after the component has been destroyed, so it holds a checked handle
  // instead of a bare `this`.
  engine::Handle<Tovik> self = this;
  platform::SocialSdk::Init(options, [self] {
    if (self.IsUsable()) self->OnFbInitComplete();
  });
}

void Tovik::ApplySocialSdkOptions() {
  if (!platform::SocialSdk::IsInitialized()) return;
  // Sent once, guarded by isFbCcpaSet, whereas the tracking flag below is sent again on every pass
  // so that it follows a changed answer.
  if (!isFbCcpaSet && StatusOf(ConsentType::PrivacyPolicy) == ConsentStatus::Granted) {
    platform::SocialSdk::SetDataProcessingOptions({});
    isFbCcpaSet = true;
  }
  const ConsentStatus tracking = StatusOf(ConsentType::AdvertisingIdentifier);
  // An Unknown status matches neither line, which leaves the SDK's own setting untouched until the
  // user has answered.
  if (tracking == ConsentStatus::Granted) platform::SocialSdk::SetAdvertiserTrackingEnabled(true);
  if (tracking == ConsentStatus::Denied) platform::SocialSdk::SetAdvertiserTrackingEnabled(false);
}

// Delays by delay_for_remote_config seconds of real time; with the key missing, unparsable or not
// above zero it goes straight on.
engine::Routine Tovik::StartRemoteConfig() {
  const float delay = LocalFloat("delay_for_remote_config", 0.f);
  if (delay > 0.f) co_await engine::WaitRealSeconds{delay};
  // Checked after the delay, because the configuration may have been initialized elsewhere in the
  // meantime.
  if (FirebaseRemoteConfig::FirebaseConfigInitialized()) co_return;
  AddChild<FirebaseRemoteConfig>(FirebaseRemoteConfig::kObjectName);
  // Subscribed before Initialize, so that an event raised during that call is not missed.
  subscriptions_->remoteInitialized =
      FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent.Subscribe(
          [this] { OnRemoteConfigInitialized(); });
  FirebaseRemoteConfig::Initialize();
}

// Unsubscribes itself first: a second run would add another background subscription and lose the
// token of the first. After the initial fetch, each return from the background fetches again.
void Tovik::OnRemoteConfigInitialized() {
  FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent.Unsubscribe(
      subscriptions_->remoteInitialized);
  FirebaseRemoteConfig::FetchFirebaseRemoteConfig();
  subscriptions_->backFromBackground = BackFromBackgroundEvent.Subscribe(
      [] { FirebaseRemoteConfig::FetchFirebaseRemoteConfig(); });
}

engine::Routine Tovik::AdStartRoutine() {
  // Set before the first suspension, so that a CheckAndInitProviders pass during the waits below
  // does not launch a second routine.
  adsInitialized = true;
  co_await engine::EndOfFrame{};
  const bool waitForDeeplink = GetLocalParameter("wait_for_deeplink") == "TRUE";
  // In a first session the whole time is waited out even if conversion data arrives sooner. With
  // neither key present that is 6 seconds.
  if (isFirstSession && waitForDeeplink) {
    bool present = false;
    float seconds = LocalFloat("deeplink_wait_time", 6.f, &present);
    // The second spelling is read only when the first key is absent. If deeplink_wait_time is
    // present but empty, the wait is 6 seconds, even with deepling_wait_time set to "3"; with only
    // the latter, it is 3.
    if (!present) seconds = LocalFloat("deepling_wait_time", 6.f);
    co_await engine::WaitRealSeconds{seconds};
  }
  // If the data is already there, InitAds runs directly below; otherwise the routine ends here and
  // the provider's event calls it.
  if (waitForDeeplink && appsFlyer && !appsFlyer->HasConversionData) {
    subscriptions_->conversionSource = appsFlyer;
    subscriptions_->conversion = appsFlyer->ReceivedConversionData.Subscribe([this] { InitAds(); });
    co_return;
  }
  InitAds();
}

void Tovik::InitAds() {
  // Set only when AdStartRoutine deferred to the conversion event; released here so that later
  // conversion data does not call back.
  if (AppsFlyerProvider* source = subscriptions_->conversionSource.get()) {
    source->ReceivedConversionData.Unsubscribe(subscriptions_->conversion);
    subscriptions_->conversionSource.reset();
  }
  if (!consentService() || initializationComplete) return;
  initializationComplete = true;
  // Raised before CreateProvider, so listeners run while the provider has yet to be created, and
  // with initializationComplete already true.
  InitializationStartEvent();
  const bool manual = GetLocalParameter("manual_interstitial_caching") == "TRUE";
  CreateProvider(manual);
}

// Raises the event only on the change from paused to running; a report of "not paused" while
// already running is ignored.
void Tovik::OnApplicationPause(bool paused) {
  const bool wasPaused = isPaused;
  isPaused = paused;
  if (wasPaused && !paused) BackFromBackgroundEvent();
}

// Marks the class as destroyed before anything else, so that lookups made from here on see no
// configuration and Instance cannot create a replacement.
void Tovik::OnDestroy() {
  wasDestroyed = true;
  if (instance == this) instance = nullptr;
  ParameterReads::AnswersChanged();
  // Null if StartUp never ran, in which case nothing was subscribed.
  if (!subscriptions_) return;
  Unsubscribe();
  // These are static events whose handlers capture `this`, so they would call into a dead object
  // if left in place. Some tokens may be 0 or already released, depending on how far start-up got.
  Talvane::Core::InitializationSucceeded.Unsubscribe(subscriptions_->coreInitialized);
  Talvane::Core::WillDeinitialize.Unsubscribe(subscriptions_->coreWillDeinitialize);
  FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Unsubscribe(
      subscriptions_->testerFetched);
  FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Unsubscribe(subscriptions_->testerFailed);
  FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent.Unsubscribe(
      subscriptions_->remoteInitialized);
  FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Unsubscribe(
      subscriptions_->waitFetched);
  FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Unsubscribe(subscriptions_->waitFailed);
  BackFromBackgroundEvent.Unsubscribe(subscriptions_->backFromBackground);
}

// --- lookups ---

namespace {
// Returns a view into the configuration's own text, so it must be copied before the configuration
// is replaced or destroyed; an absent key gives an empty view.
std::string_view LocalView(const Tovik* tovik, std::string_view key) {
  if (Tovik::WasDestroyed() || !tovik || !tovik->configuration) return {};
  const auto& values = tovik->configuration->values();
  auto it = values.find(key);
  return it == values.end() ? std::string_view() : std::string_view(it->second);
}
}  // namespace

namespace {
// GetParameter's answers as last looked up, per thread, valid for one generation of
// ParameterReads: a key read again costs one hash look-up and writes nothing down.
struct ParameterCache {
  // With is_transparent here and equal_to<> in the map, find accepts a string_view directly, so a
  // cache hit builds no temporary string for the key.
  struct Hash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  std::uint64_t generation = 0;
  std::unordered_map<std::string, std::string, Hash, std::equal_to<>> answers;

  // The map for the current generation, emptied when the answers may have changed.
  auto& Current() {
    // Each thread empties its own map on its next use after the generation moves, so
    // AnswersChanged does not have to reach into other threads' caches. Code that changes what
    // GetParameter could answer has to move the generation, or old answers stay in use.
    const std::uint64_t now = ParameterReads::Generation();
    if (generation != now) {
      answers.clear();
      generation = now;
    }
    return answers;
  }
};
// One cache per thread, so the map itself needs no lock.
thread_local ParameterCache tParameterCache;

// A key read another way is written down with that origin; its next GetParameter is
// then recorded again, so the record says what GetParameter answered.
void ForgetCachedParameter(std::string_view key) {
  auto& answers = tParameterCache.Current();
  if (auto it = answers.find(key); it != answers.end()) answers.erase(it);
}
}  // namespace

// Reads the local list alone: neither a remote value nor a tester's override is consulted, unlike
// in GetParameter.
std::string Tovik::GetLocalParameter(std::string_view key) {
  if (wasDestroyed || !instance) return {};
  const std::string_view value = LocalView(instance, key);
  ForgetCachedParameter(key);
  ParameterReads::Note(key, value, value.empty() ? "default" : "local");
  return std::string(value);
}

bool Tovik::HasLocalParameter(std::string_view key) {
  return !wasDestroyed && instance && instance->configuration && instance->configuration->Contains(key);
}

// Has no local fallback and does not need an instance. An empty value is recorded as "default",
// since emptiness is how a missing value shows.
std::string Tovik::GetRemoteParameter(std::string_view key) {
  const std::string_view value = FirebaseRemoteConfig::ValueView(key);
  ForgetCachedParameter(key);
  ParameterReads::Note(key, value, value.empty() ? "default" : "remote");
  return std::string(value);
}

// The order is cache, override, remote, local. An empty remote value counts as missing: remote ""
// with local "5" answers "5" with origin "local", and if both are empty the answer is "" with
// origin "default". That empty answer is cached as well.
std::string Tovik::GetParameter(std::string_view key) {
  auto& answers = tParameterCache.Current();
  if (auto it = answers.find(key); it != answers.end()) return it->second;
  // A tester's override for this run answers first (the QA panel).
  if (std::optional<std::string_view> overridden = ParameterOverrides::Find(key)) {
    ParameterReads::Note(key, *overridden, "override");
    return answers.emplace(std::string(key), std::string(*overridden)).first->second;
  }
  std::string_view value = FirebaseRemoteConfig::ValueView(key);
  std::string_view origin = "remote";
  if (value.empty() && instance && !wasDestroyed) {
    value = LocalView(instance, key);
    origin = "local";
  }
  if (value.empty()) origin = "default";
  ParameterReads::Note(key, value, origin);
  return answers.emplace(std::string(key), std::string(value)).first->second;
}

std::string Tovik::GetAppId() { return GetLocalParameter("appId"); }

std::string Tovik::GetDeviceRegion() { return DeviceRegionMechanism::GetDeviceRegion(); }

// --- analytics and crash reporting ---

void Tovik::SendEvent(const std::string& name) { FirebaseBinding::LogEvent(name); }

void Tovik::SendEvent(const std::string& name, const EventParameters& parameters) {
  FirebaseBinding::LogEvent(name, parameters);
}

void Tovik::SetProperty(const std::string& name, const std::string& value) {
  FirebaseBinding::SetProperty(name, value);
}

void Tovik::TrackNoRewardedVideo(const std::string& placement) {
  // Dropped silently when start-up has not yet created the tracker.
  if (instance && instance->analyticsTracker) {
    instance->analyticsTracker->TrackAdFail(AdType::rewarded, placement);
  }
}

namespace {
std::shared_ptr<IFirebaseCrashlyticsService> Crashlytics() { return Tovik::FirebaseCrashlytics(); }
}  // namespace

void Tovik::CrashlyticsSetCustomKey(const std::string& key, const std::string& value) {
  // The service is looked up on each call rather than kept, and the calls in this group do nothing
  // while none is registered.
  if (auto s = Crashlytics()) s->SetCustomKey(key, value);
}
void Tovik::CrashlyticsSetCustomKey(const std::string& key, int value) {
  if (auto s = Crashlytics()) s->SetCustomKey(key, value);
}
void Tovik::CrashlyticsSetCustomKey(const std::string& key, float value) {
  if (auto s = Crashlytics()) s->SetCustomKey(key, value);
}
void Tovik::CrashlyticsSetCustomKey(const std::string& key, bool value) {
  if (auto s = Crashlytics()) s->SetCustomKey(key, value);
}
void Tovik::CrashlyticsLogMessage(const std::string& message) {
  if (auto s = Crashlytics()) s->LogMessage(message);
}
void Tovik::CrashlyticsSetUserId(const std::string& id) {
  if (auto s = Crashlytics()) s->SetUserId(id);
}
void Tovik::CrashlyticsLogException(const std::string& exception) {
  if (auto s = Crashlytics()) s->LogException(exception);
}
void Tovik::SetCrashlyticsCollectionEnabled(bool enabled) {
  if (auto s = Crashlytics()) s->SetCrashlyticsCollectionEnabled(enabled);
}

// --- consent ---

std::shared_ptr<Talvane::Consent::IConsentService> Tovik::consentService() {
  return Talvane::Core::GetService<Talvane::Consent::IConsentService>();
}

std::shared_ptr<IFirebaseCrashlyticsService> Tovik::FirebaseCrashlytics() {
  return Talvane::Core::GetService<IFirebaseCrashlyticsService>();
}

std::shared_ptr<IFirebaseMessagingService> Tovik::FirebaseMessaging() {
  return Talvane::Core::GetService<IFirebaseMessagingService>();
}

// The routine only waits for the view to close and logs problems. What the user chose takes effect
// through ConsentStatusChanged, which leads to CheckAndInitProviders.
engine::Routine Tovik::ShowConsent() {
  auto consent = consentService();
  if (!consent) {
    engine::EngineLog::Error(std::string(kLog) + "ShowConsent :: no consent service");
    co_return;
  }
  auto task = consent->AskForConsentAsync(ConsentType::PrivacyPolicy | ConsentType::Analytics);
  engine::WaitUntil closed{[task] { return task.IsCompleted(); }};
  co_await closed;
  // Nobody evaluates the answer; a failure is still worth a line.
  if (task.IsFaulted()) {
    try {
      // Rethrown only to get at the message. The faulted case is handled first so that Result is
      // not read from a task that failed.
      std::rethrow_exception(task.Exception());
    } catch (const std::exception& failure) {
      engine::EngineLog::Error(std::string(kLog) + "ShowConsent :: " + failure.what());
    } catch (...) {
      engine::EngineLog::Error(std::string(kLog) + "ShowConsent :: the view failed");
    }
  } else if (task.Result().HasError()) {
    engine::EngineLog::Warning(std::string(kLog) + "ShowConsent :: " + task.Result().Error());
  }
}

// Asks at most once per component, and only when called with true.
void Tovik::SetReviewMode(bool reviewMode) {
  Tovik* tovik = instance;
  if (!reviewMode || !tovik || tovik->reviewPopupShowed) return;
  // Compared in upper case, so "false" and "False" count too; a missing key gives empty text and
  // lets the popup through. Returning here leaves reviewPopupShowed unset, so a later call can
  // still ask if the parameter changes.
  if (Upper(GetParameter("TOVIK_SHOW_IDFA_POPUP")) == "FALSE") return;
  // Set before the attempt, so neither a failure nor an existing refusal leads to another try.
  tovik->reviewPopupShowed = true;
  try {
    auto consent = consentService();
    // Thrown to share the handler below, so a missing service and a failed request log the same
    // line.
    if (!consent) throw std::runtime_error("no consent service");
    if (consent->GetConsentStatus(ConsentType::AdvertisingIdentifier) == ConsentStatus::Denied) return;
    auto task = consent->AskForConsentAsync(ConsentType::AdvertisingIdentifier);
    task.ContinueWith([](const auto& done) {
      if (done.IsFaulted()) engine::EngineLog::Error("Error while showing popup");
    });
  } catch (const std::exception&) {
    engine::EngineLog::Error("Error while showing popup");
  }
}

void Tovik::ShowWifiSettings() {
  engine::EngineLog::Info(std::string(kLog) + "ShowWifiSettings :: the Wi-Fi settings screen (no such screen on this platform)");
}

// A snapshot for display; without an instance the struct's defaults are returned.
// adsRoutineLaunched can be true while adsInitialized is still false, for example while
// AdStartRoutine waits for a deep link.
Tovik::StartUpStates Tovik::States() {
  StartUpStates states;
  Tovik* tovik = instance;
  if (!tovik) return states;
  states.started = true;
  states.remoteConfigStarted = tovik->fConsent;
  states.attributionStarted = static_cast<bool>(tovik->appsFlyer);
  states.adsRoutineLaunched = tovik->adsInitialized;
  states.adsInitialized = initializationComplete;
  states.socialSdkStarted = tovik->isFbInitStarted;
  states.socialSdkInitialized = platform::SocialSdk::IsInitialized();
  return states;
}

}  // namespace rampline::sdk
