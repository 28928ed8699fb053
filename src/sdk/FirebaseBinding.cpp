/*
 * Turns each analytics call into a static call on the native class, and holds the last
 * app-instance id in memory. The two requests return nothing here; an id is stored later through
 * SetAppInstanceId, and until then GetAppInstanceId gives an empty optional. AppsFlyerProvider
 * reads that id and writes its user properties through SetProperty.
 */
#include "sdk/FirebaseBinding.h"

#include "engine/Engine.h"
#include "platform/NativeBridge.h"

namespace rampline::sdk {
namespace {

std::function<bool()>& ServicesOnlyTest() {
  static std::function<bool()> test;
  return test;
}

// With no test set the answer is false, so calls go through to the native class.
bool ServicesOnlyDevice() { return ServicesOnlyTest() && ServicesOnlyTest()(); }

std::optional<std::string>& AppInstanceId() {
  static std::optional<std::string> id;
  return id;
}

}  // namespace

void FirebaseBinding::SetServicesOnlyTest(std::function<bool()> test) {
  ServicesOnlyTest() = std::move(test);
}

void FirebaseBinding::LogEvent(const std::string& name) {
  if (ServicesOnlyDevice()) return;
  platform::NativeClasses::CallStatic(kNativeClass, "logEvent", {name});
}

void FirebaseBinding::LogEvent(const std::string& name, const Parameters& parameters) {
  if (ServicesOnlyDevice()) return;
  platform::NativeClasses::CallStatic(kNativeClass, "logEvent",
                                      {name, parameters});
}

void FirebaseBinding::LogEventOnce(const std::string& name) {
  engine::Engine* engine = engine::Engine::Current();
  // Without an engine there are no preferences to mark, so the event is neither sent nor marked,
  // and a later call can still send it.
  if (!engine) return;
  const std::string key = TrackedKey(name);
  if (engine->prefs().GetInt(key, 0) != 0) return;
  // Marked first, so an event that fails on the way out is still never sent twice.
  engine->prefs().SetInt(key, 1);
  LogEvent(name);
}

void FirebaseBinding::SetConsent(bool enabled) {
  if (ServicesOnlyDevice()) return;
  platform::NativeClasses::CallStatic(kNativeClass, "setConsent", {enabled});
}

void FirebaseBinding::SetProperty(const std::string& name, const std::string& value) {
  if (ServicesOnlyDevice()) return;
  platform::NativeClasses::CallStatic(kNativeClass, "setUserProperty", {name, value});
}

// Unlike the event calls, the two requests do not ask the services-only test.
void FirebaseBinding::RequestAppInstanceId() {
  platform::NativeClasses::CallStatic(kNativeClass, "getAppInstanceId");
}

void FirebaseBinding::RequestFirebaseInstallationAuthToken() {
  platform::NativeClasses::CallStatic(kNativeClass, "getFirebaseInstallationAuthToken");
}

// Returns a reference to the stored optional, so a caller that keeps it sees an id that arrives
// later.
const std::optional<std::string>& FirebaseBinding::GetAppInstanceId() { return AppInstanceId(); }

void FirebaseBinding::SetAppInstanceId(std::string id) { AppInstanceId() = std::move(id); }

}  // namespace rampline::sdk
