#pragma once
// The publisher's SDK facade: one process-wide component on the persistent object
// "Tovik" through which the game's wrapper reaches adverts, analytics, attribution,
// remote configuration and crash reporting. Start-up creates the sub-components at
// once and starts attribution, remote configuration, the social SDK and the ad
// provider only as the consents they need become known (CheckAndInitProviders).
//
// Tovik.cpp: start-up, consent passes, pause, lookups, analytics and crash calls.
// TovikAds.cpp: the advert side (mechanism creation, the show and ready calls, and
// the provider steps of InitAds from the provider's creation on).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Component.h"
#include "engine/Event.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "sdk/FirebaseBinding.h"
#include "sdk/LocalConfiguration.h"

namespace Talvane::Consent {
class IConsentService;
}

namespace rampline::sdk {

class IAdsProvider;
class IFirebaseCrashlyticsService;
class IFirebaseMessagingService;
class InterstitialMechanism;
class RewardedMechanism;
class BannerMechanism;
class AppsFlyerProvider;
class AnalyticsTracker;
class WhitelistMechanism;
class DeviceRegionMechanism;
class ConversionValueReporter;

struct TovikVersion {
  static constexpr const char* Version = "1.32.0 - IS";
};

// Analytics event parameters, in the order given; each value keeps its type (text, whole
// number or double) to the analytics record.
using EventParameters = FirebaseBinding::Parameters;

class Tovik : public engine::Component {
 public:
  static constexpr const char* kFullTypeName = "rampline.sdk.Tovik";
  static constexpr const char* kObjectName = "Tovik";
  static constexpr const char* providerTag = "IS";
  static constexpr const char* kFirstSessionKey = "TOVIK_FIRST_SESSION";

  // Static events: subscribe from any thread; raised on the main thread.
  static engine::Event<> InitializationStartEvent;
  static engine::Event<> InterstitialDisplayEvent;
  static engine::Event<> InterstitialClickEvent;
  static engine::Event<> InterstitialCloseEvent;
  static engine::Event<> InterstitialFailEvent;
  static engine::Event<> VideoDisplayEvent;
  static engine::Event<> VideoClickEvent;
  static engine::Event<> VideoSuccessEvent;
  static engine::Event<> VideoCancelEvent;
  static engine::Event<> VideoFailEvent;
  static engine::Event<> BannerDisplayEvent;
  static engine::Event<> BackFromBackgroundEvent;
  static engine::Event<> FbInitComplete;
  // Game-services sign-in of other platforms: declared, never raised here.
  static engine::Event<> LoginInGCSuccessfullEvent;
  static engine::Event<> LoginInGCFailEvent;
  static engine::Event<> LoggedOutGC;

  // Start-up steps 1 to 13; a second call does nothing.
  static void StartTovik();
  // Starts the SDK when it is not started; null once the persistent object is gone.
  static Tovik* Instance();
  static bool InitializationComplete() { return initializationComplete; }
  static bool WasDestroyed() { return wasDestroyed; }

  // Adverts (TovikAds.cpp). After destruction: false or nothing.
  static bool IsInterstitialReady(const std::string& placement);
  static void ShowInterstitial(const std::string& placement);
  static bool IsRewardedReady(const std::string& placement);
  static bool IsRewardedShowed();
  static void ShowRewarded(const std::string& placement);
  static void ShowBanner();
  static void HideBanner();
  static void StartCachingInterstitial();

  // Configuration lookups: the remote value, the local property list's value, and the
  // remote value unless it is empty, else the local one. Keys compare exactly.
  static std::string GetLocalParameter(std::string_view key);
  // Whether the local configuration has the key at all, with an empty value too.
  static bool HasLocalParameter(std::string_view key);
  static std::string GetRemoteParameter(std::string_view key);
  static std::string GetParameter(std::string_view key);
  static std::string GetAppId();
  // ISO 3166-1 two-letter code of the device's country; "US" outside the table.
  static std::string GetDeviceRegion();

  // Analytics (to the native analytics bridge) and crash reporting (to the
  // crash-report service, when the framework has one).
  static void SendEvent(const std::string& name);
  static void SendEvent(const std::string& name, const EventParameters& parameters);
  static void SetProperty(const std::string& name, const std::string& value);
  static void TrackNoRewardedVideo(const std::string& placement);
  static void CrashlyticsSetCustomKey(const std::string& key, const std::string& value);
  static void CrashlyticsSetCustomKey(const std::string& key, int value);
  static void CrashlyticsSetCustomKey(const std::string& key, float value);
  static void CrashlyticsSetCustomKey(const std::string& key, bool value);
  static void CrashlyticsLogMessage(const std::string& message);
  static void CrashlyticsSetUserId(const std::string& id);
  static void CrashlyticsLogException(const std::string& exception);
  static void SetCrashlyticsCollectionEnabled(bool enabled);

  // Consent: asks PrivacyPolicy | Analytics once; completion is not evaluated. The
  // routine ends when the view closed.
  static engine::Routine ShowConsent();
  static void SetReviewMode(bool reviewMode);
  static void ShowWifiSettings();
  static void RegisterNotification() {}

  // The framework's consent service, fetched on every access; null without one.
  static std::shared_ptr<Talvane::Consent::IConsentService> consentService();
  // The crash-report and push-messaging services, fetched on every access; null without them.
  static std::shared_ptr<IFirebaseCrashlyticsService> FirebaseCrashlytics();
  static std::shared_ptr<IFirebaseMessagingService> FirebaseMessaging();

  // The start-up states reached so far, for automation (--dump-state).
  struct StartUpStates {
    bool started = false;
    bool remoteConfigStarted = false;  // fConsent
    bool attributionStarted = false;
    bool adsRoutineLaunched = false;   // adsInitialized
    bool adsInitialized = false;       // initializationComplete
    bool socialSdkStarted = false;
    bool socialSdkInitialized = false;
  };
  static StartUpStates States();

  // A new engine in the same process (tests) starts with no SDK and no destruction mark.
  static void ResetForNewEngine();

  // --- instance state (read by the mechanisms and the provider) ---
  std::optional<LocalConfiguration> configuration;  // none: the list's root was no dictionary
  IAdsProvider* adsProvider = nullptr;              // owned by its child object
  engine::Handle<AppsFlyerProvider> appsFlyer;
  engine::Handle<AnalyticsTracker> analyticsTracker;
  engine::Handle<WhitelistMechanism> whitelistMechanism;
  engine::Handle<DeviceRegionMechanism> deviceRegionMechanism;
  engine::Handle<InterstitialMechanism> interstitialMechanism;
  engine::Handle<RewardedMechanism> rewardedMechanism;
  engine::Handle<BannerMechanism> bannerMechanism;
  std::unique_ptr<ConversionValueReporter> conversionValueReporter;
  bool isPaused = false;
  bool isFirstSession = false;
  bool shouldWaitForAttPopup = false;  // never set on this platform
  bool adsInitialized = false;
  bool fConsent = false;
  bool isFbInitStarted = false;
  bool isFbCcpaSet = false;
  bool reviewPopupShowed = false;

  ~Tovik() override;
  void OnApplicationPause(bool paused) override;
  void OnDestroy() override;

  // Re-run on every consent change and when the social SDK finished starting.
  void CheckAndInitProviders();
  void OnConsentStatusChanged();
  void OnFbInitComplete();
  // Ad start, steps 1 to 3 here; CreateProvider (TovikAds.cpp) does the rest.
  void InitAds();

  // A child object named `name` under the persistent object, carrying a T.
  template <class T>
  T* AddChild(const std::string& name);

 private:
  // Start-up step 5 and the banner step of a pass (TovikAds.cpp).
  void CreateAdMechanisms();
  void EnsureBannerMechanism();
  // InitAds steps 4 to 9 (TovikAds.cpp): create the provider, its consent, the event
  // wiring, attribution's mediation tag, its start, and the hand-over to the mechanisms.
  void CreateProvider(bool manualInterstitialCaching);

  void StartUp();
  void StartAttribution();
  void ApplyAnalyticsConsent();
  void LaunchAdsWhenReady();
  void StartSocialSdk();
  void ApplySocialSdkOptions();
  bool AdvertisingIdentifierReady() const;
  engine::Routine StartRemoteConfig();
  engine::Routine AdStartRoutine();
  void OnRemoteConfigInitialized();
  void WatchForTesterGui();
  void Unsubscribe();

  static Tovik* instance;
  static bool wasDestroyed;
  static bool initializationComplete;

  struct Subscriptions;
  std::unique_ptr<Subscriptions> subscriptions_;
};

}  // namespace rampline::sdk

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace rampline::sdk {
template <class T>
T* Tovik::AddChild(const std::string& name) {
  engine::SceneObject* child = engine().CreateObject(name, &sceneObject());
  return child->AddComponent<T>();
}
}  // namespace rampline::sdk
