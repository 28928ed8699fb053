#include "platform/AdvertisingIdentifier.h"

#include <nlohmann/json.hpp>

#include "platform/StandinSettings.h"
#include "platform/StandinTimer.h"

namespace rampline::platform {

namespace {
constexpr const char* kSection = "advertisingIdentifier";
std::function<void(AdvertisingIdentifier::Answer)>& Source() {
  static std::function<void(AdvertisingIdentifier::Answer)> source;
  return source;
}
}  // namespace

void AdvertisingIdentifier::SetSource(std::function<void(Answer)> source) {
  Source() = std::move(source);
}

bool AdvertisingIdentifier::IsAvailable() {
  if (Source()) return true;
  return SettingString(StandinSettings::Section(kSection), "tracking", "none") != "none";
}

void AdvertisingIdentifier::Request(Answer answer) {
  if (Source()) {
    Source()(std::move(answer));
    return;
  }
  const nlohmann::json section = StandinSettings::Section(kSection);
  const std::string tracking = SettingString(section, "tracking", "none");
  const float delay = static_cast<float>(SettingNumber(section, "delaySeconds", 0.05));
  StandinSettings::Record(kSection, {{"call", "request"}, {"tracking", tracking}});
  std::optional<AdvertisingIdInfo> info;
  if (tracking == "on" || tracking == "limited") {
    info = AdvertisingIdInfo{SettingString(section, "id", "00000000-0000-0000-0000-000000000000"),
                             tracking == "on"};
  }
  AfterRealSeconds(delay, [answer = std::move(answer), info] { answer(info); });
}

}  // namespace rampline::platform
