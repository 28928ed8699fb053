/*
 * Starts the attribution SDK and carries its answer about the install into analytics and the
 * preferences. Initialize registers a listener, starts the SDK, then starts the timeout and passes
 * on the push token. The answer comes back through the listener to onConversionDataSuccess or
 * onConversionDataFail, and both end in MarkReceived, which sets the flag and raises the event.
 * The timeout takes the failure path, but only while that flag is still false. The remaining
 * callbacks just log their text.
 */
#include "sdk/AppsFlyerProvider.h"

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "framework/core/Core.h"
#include "platform/AttributionSdk.h"
#include "sdk/FirebaseBinding.h"
#include "sdk/FirebaseMessagingService.h"
#include "engine/JsonNesting.h"

namespace rampline::sdk {
namespace {

using engine::EngineLog;

std::shared_ptr<IFirebaseMessagingService> Messaging() {
  return Talvane::Core::GetService<IFirebaseMessagingService>();
}

}  // namespace

// The SDK holds its listener weakly; this one forwards to the component while it lives.
class AppsFlyerProvider::Listener final : public platform::AttributionConversionListener {
 public:
  explicit Listener(AppsFlyerProvider* owner) : owner_(owner) {}
  void onConversionDataSuccess(const std::string& json) override {
    if (owner_.IsUsable()) owner_->onConversionDataSuccess(json);
  }
  void onConversionDataFail(const std::string& error) override {
    if (owner_.IsUsable()) owner_->onConversionDataFail(error);
  }

 private:
  // A handle, not a raw pointer: once the component is gone it is no longer usable and a late
  // answer is dropped.
  engine::Handle<AppsFlyerProvider> owner_;
};

void AppsFlyerProvider::Initialize(const std::string& appId, const std::string& devKey) {
  // Nothing here clears the flag, so a second call is ignored even with another app id or key.
  if (initialized_) return;
  initialized_ = true;
  EngineLog::Info("START APPS FLYER INITIALIZE ");
  // This member is the strong reference that keeps the listener alive; with a local one alone, no
  // answer would get through.
  listener_ = std::make_shared<Listener>(this);
  platform::AttributionSdk::InitSdk(devKey, appId, listener_);
  // The id is there only if the native analytics answer came before this call; it is then set
  // ahead of StartSdk.
  if (const auto& id = FirebaseBinding::GetAppInstanceId(); id && !id->empty()) {
    platform::AttributionSdk::SetCustomerUserId(*id);
  }
  platform::AttributionSdk::StartSdk();
  StartRoutine(ConversionTimeout());
  HandOverPushToken();
  EngineLog::Info("END APPS FLYER INITIALIZE ");
}

// Passes the push token on at once when the service has one, otherwise waits for the next
// TokenReceived.
void AppsFlyerProvider::HandOverPushToken() {
  std::shared_ptr<IFirebaseMessagingService> messaging = Messaging();
  if (!messaging) return;
  if (!messaging->PushToken().empty()) {
    platform::AttributionSdk::UpdateServerUninstallToken(messaging->PushToken());
    return;
  }
  engine::Handle<AppsFlyerProvider> self(this);
  // The handler is stored in the service's own event, so it holds the service weakly; a shared
  // pointer there would make the service keep itself alive.
  std::weak_ptr<IFirebaseMessagingService> weak = messaging;
  tokenSubscription_ = messaging->TokenReceived.Subscribe([self, weak](const std::string& token) {
    if (!self.IsUsable()) return;
    platform::AttributionSdk::UpdateServerUninstallToken(token);
    // One token is enough: the subscription ends after it, and -1 tells OnDestroy that nothing is
    // left to remove.
    if (auto service = weak.lock(); service && self->tokenSubscription_ >= 0) {
      service->TokenReceived.Unsubscribe(self->tokenSubscription_);
      self->tokenSubscription_ = -1;
    }
  });
}

void AppsFlyerProvider::OnDestroy() {
  if (tokenSubscription_ >= 0) {
    if (auto messaging = Messaging()) messaging->TokenReceived.Unsubscribe(tokenSubscription_);
    tokenSubscription_ = -1;
  }
  listener_.reset();
}

engine::Routine AppsFlyerProvider::ConversionTimeout() {
  co_await engine::WaitRealSeconds{kConversionTimeoutSeconds};
  // A result that came in time has set the flag, so it is not overwritten with "unknown".
  if (!HasConversionData) onConversionDataFail("time-out");
}

void AppsFlyerProvider::MarkReceived() {
  // The flag goes first so that a handler of the event already reads it as true.
  HasConversionData = true;
  ReceivedConversionData();
}

// Reads each value on its own. With af_status "Non-organic", media_source "web" and campaign 7,
// adNetwork is "web" and campaign is "7"; with af_status "Organic" adNetwork is "organic". Without
// af_status it stays unset, even if a media_source is given.
AppsFlyerProvider::Conversion AppsFlyerProvider::ReadConversion(std::string_view conversionJson) {
  Conversion conversion;
  const nlohmann::json data = engine::ParseOutsideJson(conversionJson);
  if (data.is_discarded() || !data.is_object()) {
    conversion.error = data.is_discarded() ? "the conversion data is not JSON"
                                           : "the conversion data is not an object";
    return conversion;
  }
  auto text = [](const nlohmann::json& value) {
    return value.is_string() ? value.get<std::string>() : value.dump();
  };
  const auto status = data.find("af_status");
  if (status != data.end() && !status->is_null()) {
    const auto source = data.find("media_source");
    const bool nonOrganic = status->is_string() && status->get<std::string>() == "Non-organic";
    conversion.adNetwork =
        nonOrganic && source != data.end() && !source->is_null() ? text(*source) : "organic";
  }
  if (const auto campaign = data.find("campaign"); campaign != data.end() && !campaign->is_null()) {
    conversion.campaign = text(*campaign);
  }
  return conversion;
}

void AppsFlyerProvider::onConversionDataSuccess(const std::string& conversionJson) {
  const Conversion conversion = ReadConversion(conversionJson);
  // Unreadable data is only logged: both values are then unset and nothing is written, but
  // MarkReceived still runs.
  if (!conversion.error.empty()) {
    EngineLog::Warning("AppsFlyerProvider :: onConversionDataSuccess :: " + conversion.error);
  }
  if (conversion.adNetwork) {
    FirebaseBinding::SetProperty("ad_network", *conversion.adNetwork);
    engine().prefs().SetString(kAdSourceKey, *conversion.adNetwork);
  }
  if (conversion.campaign) FirebaseBinding::SetProperty("campaign", *conversion.campaign);
  MarkReceived();
}

// Leaves the stored media source as it was and changes only the analytics property. The reason is
// ignored, so a time-out and an SDK error end alike.
void AppsFlyerProvider::onConversionDataFail(const std::string& /*error*/) {
  FirebaseBinding::SetProperty("ad_network", "unknown");
  MarkReceived();
}

void AppsFlyerProvider::onAppOpenAttribution(const std::string& data) {
  EngineLog::Info("onAppOpenAttribution: " + data);
}
void AppsFlyerProvider::onAppOpenAttributionFailure(const std::string& data) {
  EngineLog::Info("onAppOpenAttributionFailure: " + data);
}
void AppsFlyerProvider::onInviteLinkGenerated(const std::string& data) {
  EngineLog::Info("onInviteLinkGenerated: " + data);
}
void AppsFlyerProvider::onInviteLinkGeneratedFailure(const std::string& data) {
  EngineLog::Info("onInviteLinkGeneratedFailure: " + data);
}
void AppsFlyerProvider::onOpenStoreLinkGenerated(const std::string& data) {
  EngineLog::Info("onOpenStoreLinkGenerated: " + data);
}

void AppsFlyerProvider::AttributeAndOpenStore(const std::string& appId,
                                              const std::string& campaign,
                                              const std::map<std::string, std::string>& parameters) {
  platform::AttributionSdk::AttributeAndOpenStore(appId, campaign, parameters);
}

}  // namespace rampline::sdk
