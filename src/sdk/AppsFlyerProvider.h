#pragma once
// Attribution on the child "AppsFlyerProvider" of the SDK object: starts the attribution
// SDK once, and turns its first-run conversion result (install source and campaign)
// into analytics user properties and the stored media source. A result, a failure or
// ten seconds of real time without either all count as "the conversion data arrived",
// so whoever waits on it never waits forever.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"

namespace rampline::sdk {

class AppsFlyerProvider final : public engine::Component {
 public:
  static constexpr const char* kObjectName = "AppsFlyerProvider";
  static constexpr const char* kAdSourceKey = "TOVIK_ad_source";
  static constexpr float kConversionTimeoutSeconds = 10.f;

  engine::Event<> ReceivedConversionData;
  bool HasConversionData = false;
  bool hasGdprConsent = false;

  void SetConsent(bool granted) { hasGdprConsent = granted; }
  void ChangeConsent(bool granted) { hasGdprConsent = granted; }

  // The developer key is a credential: handed to the SDK, never logged or stored.
  void Initialize(const std::string& appId, const std::string& devKey);
  void AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                             const std::map<std::string, std::string>& parameters);

  // The SDK's answers (also reachable from tests).
  void onConversionDataSuccess(const std::string& conversionJson);
  void onConversionDataFail(const std::string& error);
  void onAppOpenAttribution(const std::string& data);
  void onAppOpenAttributionFailure(const std::string& data);
  void onInviteLinkGenerated(const std::string& data);
  void onInviteLinkGeneratedFailure(const std::string& data);
  void onOpenStoreLinkGenerated(const std::string& data);

  void OnDestroy() override;

  // What a conversion result says: the install source and the campaign when present;
  // `error` is set when the text is not a JSON object.
  struct Conversion {
    std::optional<std::string> adNetwork;  // "organic" unless non-organic with a source
    std::optional<std::string> campaign;
    std::string error;
  };
  static Conversion ReadConversion(std::string_view conversionJson);

 private:
  class Listener;
  engine::Routine ConversionTimeout();
  void MarkReceived();
  void HandOverPushToken();

  std::shared_ptr<Listener> listener_;
  bool initialized_ = false;
  int tokenSubscription_ = -1;
};

}  // namespace rampline::sdk
