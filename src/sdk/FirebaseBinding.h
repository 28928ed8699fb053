#pragma once
// The analytics bridge: static calls on the native analytics class for events, user
// properties, the collection switch and the app-instance id. On a device with only the
// alternative mobile services the event, consent and property calls do nothing.
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/NativeBridge.h"

namespace rampline::sdk {

class FirebaseBinding {
 public:
  static constexpr const char* kNativeClass = "com.ardenza.sdk.firebase.core.Analytics";
  // Text, whole-number and double values, each handed on with its own type.
  using Parameters = platform::NativeParameters;

  static void LogEvent(const std::string& name);
  static void LogEvent(const std::string& name, const Parameters& parameters);
  // Only the first time for this name on this device ("event_<name>_tracked").
  static void LogEventOnce(const std::string& name);
  static void SetConsent(bool enabled);
  static void SetProperty(const std::string& name, const std::string& value);
  // The answers come as messages to the object "FirebaseManager".
  static void RequestAppInstanceId();
  static void RequestFirebaseInstallationAuthToken();
  // The last received app-instance id, or none.
  static const std::optional<std::string>& GetAppInstanceId();
  static void SetAppInstanceId(std::string id);  // FirebaseManager, on the answer
  static void ManualRegisterNotification() {}

  // Whether the device runs only the alternative mobile services; set by start-up.
  static void SetServicesOnlyTest(std::function<bool()> test);
  static std::string TrackedKey(const std::string& name) { return "event_" + name + "_tracked"; }
};

}  // namespace rampline::sdk
