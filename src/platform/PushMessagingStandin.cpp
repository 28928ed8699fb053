/*
 * Plays the native side of push messaging from the "push" settings. MessagingStatics answers a
 * token fetch later, through a timer and a native message, and the first fetch also schedules the
 * configured messages; ActivityStatics returns the launch extras directly. Callers read the object
 * name field to learn which scene object receives the answers, and that object must exist by the
 * time they are delivered.
 */
#include "platform/PushMessagingStandin.h"

#include <memory>
#include <nlohmann/json.hpp>
#include <random>

#include "platform/NativeBridge.h"
#include "platform/NativeMessages.h"
#include "platform/StandinSettings.h"
#include "platform/StandinTimer.h"

namespace rampline::platform {
namespace {

constexpr const char* kSection = "push";

// A token of the shape the real service hands out, made once per run.
std::string GeneratedToken() {
  static const std::string token = [] {
    std::random_device device;
    std::mt19937_64 random(device());
    static const char* kAlphabet =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    std::string text = "desktop:";
    // The alphabet has 26 + 26 + 10 + 2 = 64 characters, so the remainder is a valid index from 0
    // to 63. With the eight characters of the prefix, the token is 148 characters long.
    for (int i = 0; i < 140; ++i) text += kAlphabet[random() % 64];
    return text;
  }();
  return token;
}

class MessagingStatics final : public NativeObject {
 public:
  NativeValue Call(std::string_view method, const NativeArgs& args) override {
    const nlohmann::json section = StandinSettings::Section(kSection);
    if (method == "fetchToken") {
      StandinSettings::Record(kSection, {{"call", "fetchToken"}});
      const float delay = static_cast<float>(SettingNumber(section, "tokenDelay", 0.2));
      const std::string failure = SettingString(section, "tokenFailure", "");
      std::string token = SettingString(section, "token", "");
      if (token.empty()) token = GeneratedToken();
      // The texts are captured by value because this call returns before the timer runs. A
      // non-empty failure wins over a configured token.
      AfterRealSeconds(delay, [failure, token] {
        if (!failure.empty()) {
          SendNativeMessage(PushMessagingStandin::kObjectName, "OnTokenFetchFailed", failure);
        } else {
          SendNativeMessage(PushMessagingStandin::kObjectName, "OnTokenFetchSucceeded", token);
        }
      });
      // Message times count from the first fetch, not from the token's arrival: with a tokenDelay
      // of 0.2, a message at 0.1 is due before the token.
      ScheduleMessages(section);
      return {};
    }
    if (method == "clearNotifications") {
      StandinSettings::Record(kSection, {{"call", "clearNotifications"}});
      return {};
    }
    return NativeObject::Call(method, args);
  }
  std::string GetStringField(std::string_view field) const override {
    // The same constant is the target of the messages sent above, so a caller that names its
    // object from this field receives them.
    if (field == PushMessagingStandin::kObjectNameField) return PushMessagingStandin::kObjectName;
    return NativeObject::GetStringField(field);
  }

 private:
  // Timed messages start with the first token fetch, once per run.
  void ScheduleMessages(const nlohmann::json& section) {
    if (scheduled_) return;
    // Set before the settings are examined, so a first fetch that finds no messages still uses up
    // the single scheduling.
    scheduled_ = true;
    const auto messages = section.find("messages");
    if (messages == section.end() || !messages->is_array()) return;
    for (const nlohmann::json& entry : *messages) {
      if (!entry.is_object()) continue;
      const float at = static_cast<float>(SettingNumber(entry, "at", 0.0));
      const auto message = entry.find("message");
      // A message that is not JSON text is handed over as the text it is.
      std::string text;
      // A string "hi" is sent as hi without quotes, and an object as its compact JSON text. An
      // entry without "message" sends an empty text.
      if (message != entry.end()) text = message->is_string() ? message->get<std::string>()
                                                              : message->dump();
      AfterRealSeconds(at, [text] {
        StandinSettings::Record(kSection, {{"delivered", "OnMessageReceived"},
                                           {"bytes", text.size()}});
        SendNativeMessage(PushMessagingStandin::kObjectName, "OnMessageReceived", text);
      });
    }
  }
  bool scheduled_ = false;
};

class ActivityStatics final : public NativeObject {
 public:
  NativeValue Call(std::string_view method, const NativeArgs& args) override {
    if (method != "getIntentExtras") return NativeObject::Call(method, args);
    const nlohmann::json section = StandinSettings::Section(kSection);
    const auto extras = section.find("launchExtras");
    // Absent extras give the empty value, while an empty object gives an empty bundle, so a caller
    // can tell the two apart.
    if (extras == section.end() || !extras->is_object()) return {};
    NativeBundle bundle;
    for (const auto& [key, value] : extras->items()) {
      // Bundles hold only text: the number 5 becomes "5" and a nested object becomes its JSON
      // text.
      bundle.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
    }
    return bundle;
  }
};

}  // namespace

void PushMessagingStandin::Install() {
  // The two classes are checked separately, so one that is already registered stays and the other
  // is still added.
  if (!NativeClasses::Exists(kClassName)) {
    NativeClasses::Register(kClassName, std::make_shared<MessagingStatics>());
  }
  if (!NativeClasses::Exists(kActivityClassName)) {
    NativeClasses::Register(kActivityClassName, std::make_shared<ActivityStatics>());
  }
}

}  // namespace rampline::platform
