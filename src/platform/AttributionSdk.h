#pragma once
// The attribution SDK as the SDK's start-up uses it: set up with the developer key,
// the application id and a conversion listener, a customer user id, additional data,
// an uninstall token, then started. Our stand-in answers the conversion from the
// "attribution" settings after "delaySeconds" (default 0.5 s of real time): the object
// "conversion" as the success text (an organic install, {"af_status": "Organic"}, when
// none is given), or a failure when "fail" is true; with "conversion": null it never
// answers (the caller's time-out stands in). Calls are recorded in
// "standins/attribution.jsonl"; the developer key and the uninstall token never are.
#include <map>
#include <memory>
#include <string>

namespace rampline::platform {

class AttributionConversionListener {
 public:
  virtual ~AttributionConversionListener() = default;
  virtual void onConversionDataSuccess(const std::string& conversionJson) = 0;
  virtual void onConversionDataFail(const std::string& error) = 0;
};

class AttributionSdk {
 public:
  // The listener is held weakly: a listener that is gone gets no answer.
  static void InitSdk(const std::string& devKey, const std::string& appId,
                      std::weak_ptr<AttributionConversionListener> listener);
  static void SetCustomerUserId(const std::string& id);
  static void SetAdditionalData(const std::map<std::string, std::string>& data);
  static void UpdateServerUninstallToken(const std::string& token);
  static void StartSdk();
  // The store-attribution call: records the promoted app and campaign.
  static void AttributeAndOpenStore(const std::string& appId, const std::string& campaign,
                                    const std::map<std::string, std::string>& parameters);
  // The device's attribution id: made once and kept in "standins/attribution-id" of the
  // data directory, so it stays the same across runs as an installed SDK's does.
  static std::string GetAppsFlyerId();
  static bool IsStarted();
  static void Reset();
};

}  // namespace rampline::platform
