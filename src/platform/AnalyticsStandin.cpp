/*
 * Answers the calls of a native class inside the process: Install registers one handler object,
 * whose Call picks a branch by method name and argument count. Events, consent changes and user
 * properties go out through StandinSettings::Record, while the id and token requests are answered
 * by a message to a callback object, not by the return value. Events and the consent switch are
 * also mirrored in one mutex-guarded state, which RecentEvents and Collection read without needing
 * the handler.
 */
#include "platform/AnalyticsStandin.h"

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <variant>
#include <nlohmann/json.hpp>

#include "platform/NativeBridge.h"
#include "platform/NativeMessages.h"
#include "platform/StandinSettings.h"

namespace rampline::platform {
namespace {

constexpr const char* kRecord = "analytics";

// The last events and the collection switch, for the QA panel.
struct Recent {
  std::mutex mutex;
  std::deque<nlohmann::json> events;
  std::optional<bool> collection;
};
// Created on first use, so nothing depends on the order in which static objects are initialised.
Recent& RecentState() {
  static Recent recent;
  return recent;
}

// Each value keeps its type in the record: text as a string, whole numbers and doubles as
// JSON numbers (doubles in the shortest form that reads back to the same value).
nlohmann::json ParametersJson(const NativeParameters& parameters) {
  // Starting from an explicit object makes an empty set of parameters come out as {}; a
  // default-constructed value would be null.
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : parameters) {
    // The generic lambda is instantiated for each alternative of the variant, so the stored JSON
    // type follows the held type without a switch.
    std::visit([&out, &key](const auto& v) { out[key] = v; }, value);
  }
  return out;
}

nlohmann::json BundleJson(const NativeBundle& bundle) {
  nlohmann::json out = nlohmann::json::object();
  for (const auto& [key, value] : bundle) out[key] = value;
  return out;
}

// Seconds since the Unix epoch, with milliseconds.
double NowSeconds() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

class Statics final : public NativeObject {
 public:
  NativeValue Call(std::string_view method, const NativeArgs& args) override {
    const nlohmann::json section = StandinSettings::Section(kRecord);
    if (method == "logEvent" && !args.empty()) {
      // Each line says whether collection was on, as the analytics side would have it:
      // null until the consent answer switched it.
      nlohmann::json record = {{"time", NowSeconds()},
                               {"event", AsString(args[0])},
                               {"collection", collection_ ? nlohmann::json(*collection_) : nlohmann::json()}};
      if (args.size() > 1) {
        // An argument holding neither of the two map kinds leaves the record without a
        // "parameters" key.
        if (const auto* parameters = std::get_if<NativeParameters>(&args[1])) {
          record["parameters"] = ParametersJson(*parameters);
        } else if (const auto* bundle = std::get_if<NativeBundle>(&args[1])) {
          record["parameters"] = BundleJson(*bundle);
        }
      }
      // Must stay ahead of the push below, which moves `record` away.
      StandinSettings::Record(kRecord, record);
      {
        Recent& recent = RecentState();
        // The lock covers only the shared state, not the recording above; pushing a 51st event
        // drops the oldest.
        std::lock_guard lock(recent.mutex);
        recent.events.push_back(std::move(record));
        while (recent.events.size() > AnalyticsStandin::kRecentEvents) recent.events.pop_front();
      }
      return {};
    }
    if (method == "setConsent" && !args.empty()) {
      collection_ = AsBool(args[0]);
      {
        Recent& recent = RecentState();
        std::lock_guard lock(recent.mutex);
        // Mirrored here because collection_ is private to the handler and Collection() reads the
        // shared copy.
        recent.collection = collection_;
      }
      StandinSettings::Record(kRecord, {{"time", NowSeconds()}, {"collection", *collection_}});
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
    // Unknown names arrive here, and so do known ones called with too few arguments.
    return NativeObject::Call(method, args);
  }

 private:
  std::optional<bool> collection_;
};

}  // namespace

void AnalyticsStandin::Install() {
  // A repeated Install keeps the registered object, and with it the consent it already holds.
  if (!NativeClasses::Exists(kClassName)) {
    NativeClasses::Register(kClassName, std::make_shared<Statics>());
  }
}

std::vector<nlohmann::json> AnalyticsStandin::RecentEvents() {
  Recent& recent = RecentState();
  std::lock_guard lock(recent.mutex);
  // The copy is made under the lock, so later events do not disturb the caller's list.
  return {recent.events.begin(), recent.events.end()};
}

std::optional<bool> AnalyticsStandin::Collection() {
  Recent& recent = RecentState();
  std::lock_guard lock(recent.mutex);
  return recent.collection;
}

}  // namespace rampline::platform
