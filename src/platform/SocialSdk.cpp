/*
 * Plays the start of the social SDK: Init records its options and arms a timer, whose callback
 * sets the flag that IsInitialized reads and then tells the caller. The privacy setters leave a
 * record line and change no state here. The flag sits behind a shared pointer so that Reset can
 * cut off a start still under way.
 */
#include "platform/SocialSdk.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/StandinSettings.h"
#include "platform/StandinTimer.h"

namespace rampline::platform {
namespace {
constexpr const char* kRecord = "socialSdk";
std::shared_ptr<bool> gInitialized = std::make_shared<bool>(false);
}  // namespace

void SocialSdk::Init(const SocialSdkInitOptions& o, std::function<void()> onInitComplete) {
  StandinSettings::Record(kRecord, {{"call", "Init"},
                                    {"appId", o.appId},
                                    {"cookie", o.cookie},
                                    {"logging", o.logging},
                                    {"status", o.status},
                                    {"xfbml", o.xfbml},
                                    {"frictionlessRequests", o.frictionlessRequests},
                                    {"locale", o.javascriptSDKLocale}});
  const float seconds =
      static_cast<float>(SettingNumber(StandinSettings::Section(kRecord), "initSeconds", 0.2));
  // The timer holds only a weak pointer. Reset replaces the shared flag, the old one expires, and
  // a late timer then ends without marking the new state or calling onInitComplete.
  std::weak_ptr<bool> state = gInitialized;
  AfterRealSeconds(seconds, [state, onInitComplete = std::move(onInitComplete)] {
    auto initialized = state.lock();
    if (!initialized) return;  // reset meanwhile
    *initialized = true;
    StandinSettings::Record(kRecord, {{"callback", "onInitComplete"}});
    if (onInitComplete) onInitComplete();
  });
}

bool SocialSdk::IsInitialized() { return *gInitialized; }

void SocialSdk::SetDataProcessingOptions(const std::vector<std::string>& options) {
  StandinSettings::Record(kRecord, {{"call", "SetDataProcessingOptions"}, {"options", options}});
}

void SocialSdk::SetAdvertiserTrackingEnabled(bool enabled) {
  StandinSettings::Record(kRecord, {{"call", "SetAdvertiserTrackingEnabled"}, {"enabled", enabled}});
}

void SocialSdk::Reset() { gInitialized = std::make_shared<bool>(false); }

}  // namespace rampline::platform
