/*
 * Passes analytics calls to a native class and runs attribution start-up. The ad events of
 * AnalyticsTracker go through FirebaseBinding, whose event, consent and property calls do nothing
 * on a services-only device. The app-instance id is requested there but comes back later as a
 * native message to FirebaseManager, which keeps it in a static for AppsFlyerProvider to read.
 * Conversion results reach ConversionArrived from the listener or from the time-out.
 */
#include "sdk/AnalyticsPlaceholders.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Routine.h"
#include "platform/AttributionSdk.h"
#include "platform/NativeBridge.h"
#include "sdk/TovikNative.h"

namespace rampline::sdk {

namespace {
platform::NativeBundle Bundle(const EventParameters& parameters) {
  return platform::NativeBundle(parameters.begin(), parameters.end());
}
}  // namespace

void FirebaseBinding::LogEvent(const std::string& name) {
  if (TovikNative::IsServicesOnlyDevice()) return;
  platform::NativeClasses::CallStatic(kClassName, "logEvent", {name});
}

void FirebaseBinding::LogEvent(const std::string& name, const EventParameters& parameters) {
  if (TovikNative::IsServicesOnlyDevice()) return;
  platform::NativeClasses::CallStatic(kClassName, "logEvent", {name, Bundle(parameters)});
}

// The preference is what makes the event single: "no_tablet" sets "event_no_tablet_tracked" to 1,
// and later calls stop at that value. Without a current engine there are no preferences to
// consult, so nothing is logged or marked.
void FirebaseBinding::LogEventOnce(const std::string& name) {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) return;
  const std::string key = "event_" + name + "_tracked";
  if (engine->prefs().GetInt(key, 0) != 0) return;
  engine->prefs().SetInt(key, 1);
  LogEvent(name);
}

void FirebaseBinding::SetConsent(bool enabled) {
  if (TovikNative::IsServicesOnlyDevice()) return;
  platform::NativeClasses::CallStatic(kClassName, "setConsent", {enabled});
}

void FirebaseBinding::SetProperty(const std::string& name, const std::string& value) {
  if (TovikNative::IsServicesOnlyDevice()) return;
  platform::NativeClasses::CallStatic(kClassName, "setUserProperty", {name, value});
}

void FirebaseBinding::RequestAppInstanceId() {
  platform::NativeClasses::CallStatic(kClassName, "getAppInstanceId");
}

void FirebaseManager::OnNativeMessage(std::string_view operation, std::string_view argument) {
  // Other operations are ignored. Being static, the id can be read without finding the component.
  if (operation == "AppInstanceIdReceived") AppInstanceId = std::string(argument);
}

namespace {
const char* TypeName(AdType type) {
  switch (type) {
    case AdType::interstitial: return "interstitial";
    case AdType::rewarded: return "rewarded";
    case AdType::banner: return "banner";
  }
  // Reached only by a value outside the enumerators, since the switch covers all three.
  return "interstitial";
}
}  // namespace

void AnalyticsTracker::TrackDisplay(AdType type, const std::string& placement) {
  if (type == AdType::banner) return;
  FirebaseBinding::LogEvent("ad", {{"ad_type", TypeName(type)}, {"ad_location", placement}});
}

void AnalyticsTracker::TrackFill(AdType type) {
  if (type == AdType::banner) return;
  FirebaseBinding::LogEvent("ad_fill", {{"ad_type", TypeName(type)}});
}

void AnalyticsTracker::TrackAdFail(AdType type, const std::string& placement) {
  if (type == AdType::banner) return;
  FirebaseBinding::LogEvent("ad_fail", {{"ad_type", TypeName(type)}, {"ad_location", placement}});
}

void AnalyticsTracker::TrackNoTablet() {
  if (!TovikNative::IsTablet()) FirebaseBinding::LogEventOnce("no_tablet");
}

// Forwards the SDK's conversion callbacks to the provider. The provider owns this listener, so it
// points back through a handle, tested before each call, and not through a second owning pointer.
class AttributionListener final : public platform::AttributionConversionListener {
 public:
  explicit AttributionListener(AppsFlyerProvider* owner) : owner_(owner) {}
  void onConversionDataSuccess(const std::string& json) override {
    if (owner_) owner_->ConversionArrived(true, json);
  }
  void onConversionDataFail(const std::string& error) override {
    if (owner_) owner_->ConversionArrived(false, error);
  }

 private:
  engine::Handle<AppsFlyerProvider> owner_;
};

namespace {
// Reports a failure if no result has come after 10 seconds of real time. The handle is tested
// again after the wait because the provider may have gone by then, and HasConversionData keeps a
// result that came in time from being followed by a false time-out.
engine::Routine ConversionTimeout(engine::Handle<AppsFlyerProvider> provider) {
  co_await engine::WaitRealSeconds{AppsFlyerProvider::kConversionTimeoutSeconds};
  if (provider && !provider->HasConversionData) provider->ConversionArrived(false, "time-out");
}
}  // namespace

void AppsFlyerProvider::Initialize(const std::string& appId, const std::string& devKey) {
  engine::EngineLog::Info("START APPS FLYER INITIALIZE ");
  listener_ = std::make_shared<AttributionListener>(this);
  platform::AttributionSdk::InitSdk(devKey, appId, listener_);
  // The id is passed on between InitSdk and StartSdk, and only if its message has already arrived;
  // an empty one is not sent.
  if (!FirebaseManager::AppInstanceId.empty()) {
    platform::AttributionSdk::SetCustomerUserId(FirebaseManager::AppInstanceId);
  }
  platform::AttributionSdk::StartSdk();
  (void)StartRoutine(ConversionTimeout(this));
  engine::EngineLog::Info("END APPS FLYER INITIALIZE ");
}

// Success and failure both set the flag and raise the event, so whoever waits for attribution can
// go on either way; only a failure marks ad_network as "unknown". The flag is set first so that
// handlers of the event already see it true.
void AppsFlyerProvider::ConversionArrived(bool success, const std::string&) {
  if (!success) FirebaseBinding::SetProperty("ad_network", "unknown");
  HasConversionData = true;
  ReceivedConversionData();
}

}  // namespace rampline::sdk
