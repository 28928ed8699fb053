/*
 * Answers requests for the advertising identifier through two entry points.
 * AdvertisingIdentifier::Request hands the request to an installed source or, without one, answers
 * from the settings after a delay. RequestAdvertisingIdentifierAsync uses a scripted answer if one
 * is set; otherwise it goes through Request and turns an empty result into an error text.
 */
#include "platform/AdvertisingIdentifier.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "platform/StandinSettings.h"
#include "platform/StandinTimer.h"

namespace rampline::platform {

namespace {
constexpr const char* kSection = "advertisingIdentifier";
// A function-local static is built on first use, so the source can be set or read even while other
// statics are still being initialised.
std::function<void(AdvertisingIdentifier::Answer)>& Source() {
  static std::function<void(AdvertisingIdentifier::Answer)> source;
  return source;
}
}  // namespace

void AdvertisingIdentifier::SetSource(std::function<void(Answer)> source) {
  Source() = std::move(source);
}

bool AdvertisingIdentifier::IsAvailable() {
  // An installed source counts as available whatever the "tracking" setting says.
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
  // "on" gives the identifier with tracking enabled, "limited" gives it with tracking disabled,
  // and any other value answers with nothing.
  if (tracking == "on" || tracking == "limited") {
    info = AdvertisingIdInfo{SettingString(section, "id", "00000000-0000-0000-0000-000000000000"),
                             tracking == "on"};
  }
  AfterRealSeconds(delay, [answer = std::move(answer), info] { answer(info); });
}

namespace {
struct ScriptedAnswer {
  std::mutex mutex;
  bool set = false;
  AdvertisingIdentifierAnswer answer;
  bool available = true;
};
ScriptedAnswer& Scripted() {
  static ScriptedAnswer scripted;
  return scripted;
}
}  // namespace

bool RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback,
                                       const AdvertisingIdentifierDispatch& dispatch) {
  {
    ScriptedAnswer& scripted = Scripted();
    std::unique_lock lock(scripted.mutex);
    if (scripted.set) {
      if (!scripted.available) return false;
      AdvertisingIdentifierAnswer answer = scripted.answer;
      // The answer is copied and the lock released before delivery. Without a dispatcher the
      // callback runs right here, and one that makes another request or scripts a new answer would
      // lock this mutex a second time.
      lock.unlock();
      // A missing callback still counts as an accepted request, both here and on the platform path
      // below.
      if (!callback) return true;
      auto deliver = [callback = std::move(callback), answer = std::move(answer)] { callback(answer); };
      if (dispatch) {
        dispatch(std::move(deliver));
      } else {
        deliver();
      }
      return true;
    }
  }
  AdvertisingIdentifier::Request([callback = std::move(callback)](std::optional<AdvertisingIdInfo> info) {
    if (!callback) return;
    AdvertisingIdentifierAnswer answer;
    if (info) {
      answer.identifier = info->identifier;
      answer.trackingEnabled = info->trackingEnabled;
    } else {
      answer.error = "the device has no advertising identifier";
    }
    callback(answer);
  });
  return true;
}

// Once scripted, answers stay scripted for the rest of the process; a later call replaces the
// answer but does not bring back the platform's.
void SetAdvertisingIdentifierStandIn(AdvertisingIdentifierAnswer answer, bool available) {
  ScriptedAnswer& scripted = Scripted();
  std::lock_guard lock(scripted.mutex);
  scripted.set = true;
  scripted.answer = std::move(answer);
  scripted.available = available;
}

}  // namespace rampline::platform
