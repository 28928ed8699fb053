#include "platform/AttributionSdk.h"

#include <nlohmann/json.hpp>

#include "platform/StandinSettings.h"
#include "platform/StandinTimer.h"

namespace rampline::platform {
namespace {

constexpr const char* kRecord = "attribution";

struct State {
  std::weak_ptr<AttributionConversionListener> listener;
  bool started = false;
  std::uint64_t generation = 0;  // answers of a start before Reset are dropped
};
State& TheState() {
  static State state;
  return state;
}

}  // namespace

void AttributionSdk::InitSdk(const std::string& devKey, const std::string& appId,
                             std::weak_ptr<AttributionConversionListener> listener) {
  TheState().listener = std::move(listener);
  StandinSettings::Record(kRecord, {{"call", "initSDK"},
                                    {"appId", appId},
                                    {"devKeySet", !devKey.empty()}});
}

void AttributionSdk::SetCustomerUserId(const std::string& id) {
  StandinSettings::Record(kRecord, {{"call", "setCustomerUserId"}, {"id", id}});
}

void AttributionSdk::SetAdditionalData(const std::map<std::string, std::string>& data) {
  StandinSettings::Record(kRecord, {{"call", "setAdditionalData"}, {"data", data}});
}

void AttributionSdk::UpdateServerUninstallToken(const std::string& token) {
  StandinSettings::Record(kRecord, {{"call", "updateServerUninstallToken"}, {"token", token}});
}

void AttributionSdk::StartSdk() {
  TheState().started = true;
  StandinSettings::Record(kRecord, {{"call", "startSDK"}});
  const nlohmann::json section = StandinSettings::Section(kRecord);
  const bool fail = SettingBool(section, "fail", false);
  auto conversion = section.find("conversion");
  const bool answers = fail || (conversion != section.end() && conversion->is_object());
  if (!answers) return;
  const std::string text = fail ? std::string() : conversion->dump();
  const float seconds = static_cast<float>(SettingNumber(section, "delaySeconds", 0.5));
  const std::uint64_t generation = TheState().generation;
  AfterRealSeconds(seconds, [fail, text, generation] {
    if (generation != TheState().generation) return;
    auto listener = TheState().listener.lock();
    if (!listener) return;
    StandinSettings::Record(kRecord, {{"callback", fail ? "onConversionDataFail"
                                                        : "onConversionDataSuccess"}});
    if (fail) {
      listener->onConversionDataFail("conversion failed (stand-in setting)");
    } else {
      listener->onConversionDataSuccess(text);
    }
  });
}

std::string AttributionSdk::GetAppsFlyerId() { return "desktop-attribution-id"; }

bool AttributionSdk::IsStarted() { return TheState().started; }

void AttributionSdk::Reset() {
  TheState().listener.reset();
  TheState().started = false;
  ++TheState().generation;
}

}  // namespace rampline::platform
