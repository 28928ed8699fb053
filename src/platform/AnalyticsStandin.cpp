#include "platform/AnalyticsStandin.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/NativeBridge.h"
#include "platform/NativeMessages.h"
#include "platform/StandinSettings.h"

namespace rampline::platform {
namespace {

constexpr const char* kRecord = "analytics";

nlohmann::json BundleJson(const NativeBundle& bundle) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : bundle) out[key] = value;
  return out;
}

class Statics final : public NativeObject {
 public:
  NativeValue Call(std::string_view method, const NativeArgs& args) override {
    const nlohmann::json section = StandinSettings::Section(kRecord);
    if (method == "logEvent" && !args.empty()) {
      nlohmann::json record = {{"event", AsString(args[0])}};
      if (args.size() > 1) {
        if (const auto* bundle = std::get_if<NativeBundle>(&args[1])) {
          record["parameters"] = BundleJson(*bundle);
        }
      }
      StandinSettings::Record(kRecord, record);
      return {};
    }
    if (method == "setConsent" && !args.empty()) {
      StandinSettings::Record(kRecord, {{"collection", AsBool(args[0])}});
      return {};
    }
    if (method == "setUserProperty" && args.size() >= 2) {
      StandinSettings::Record(kRecord,
                              {{"property", AsString(args[0])}, {"value", AsString(args[1])}});
      return {};
    }
    if (method == "getAppInstanceId") {
      StandinSettings::Record(kRecord, {{"call", "getAppInstanceId"}});
      SendNativeMessage(AnalyticsStandin::kCallbackObject, "AppInstanceIdReceived",
                        SettingString(section, "appInstanceId", "desktop-app-instance"));
      return {};
    }
    if (method == "getFirebaseInstallationAuthToken") {
      SendNativeMessage(AnalyticsStandin::kCallbackObject, "FirebaseInstallationAuthTokenReceived",
                        SettingString(section, "installationToken", "desktop-installation"));
      return {};
    }
    return NativeObject::Call(method, args);
  }
};

}  // namespace

void AnalyticsStandin::Install() {
  if (!NativeClasses::Exists(kClassName)) {
    NativeClasses::Register(kClassName, std::make_shared<Statics>());
  }
}

}  // namespace rampline::platform
