/*
 * Keeps remote parameter values as text and answers lookups by key, with a tester's override ahead
 * of the fetched value. Static calls go out through one shared native handle; the answers come
 * back through OnNativeMessage, whose handlers replace the map or report a failure. Initialize or
 * TestMode has to run before a fetch, because only they obtain the handle. The handle and flags
 * are static and outlive a component, while the map belongs to the component, so without one only
 * overrides are found. ParameterReads is told whenever the map or the current component changes.
 */
#include "sdk/FirebaseRemoteConfig.h"

#include "sdk/ParameterOverrides.h"

#include <nlohmann/json.hpp>

#include "engine/EngineLog.h"
#include "platform/NativeBridge.h"
#include "sdk/ParameterReads.h"
#include "sdk/Tovik.h"
#include "sdk/TovikNative.h"
#include "engine/JsonNesting.h"

namespace rampline::sdk {

engine::Event<> FirebaseRemoteConfig::FirebaseRemoteConfigInitializedSuccessfulEvent;
engine::Event<> FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent;
engine::Event<> FirebaseRemoteConfig::FirebaseRemoteConfigForceFetchedSuccessfulEvent;
engine::Event<> FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent;
engine::Event<> FirebaseRemoteConfig::FirebaseRemoteConfigInitializedFailEvent;

FirebaseRemoteConfig* FirebaseRemoteConfig::instance = nullptr;
std::shared_ptr<platform::NativeObject> FirebaseRemoteConfig::remoteConfigJava;
bool FirebaseRemoteConfig::bridgeMissing = false;
bool FirebaseRemoteConfig::firebaseConfigInitialized = false;
// Ready means that a fetch has succeeded; fetched means only that one has ended. After a first
// failure fetched is true and ready is still false.
bool FirebaseRemoteConfig::firebaseConfigReady = false;
bool FirebaseRemoteConfig::firebaseConfigFetched = false;

namespace {
constexpr const char* kLog = "FirebaseRemoteConfig :: ";
}

bool FirebaseRemoteConfig::IsServicesOnlyDevice() { return TovikNative::IsServicesOnlyDevice(); }

// Turns false for the rest of the run once getInstance has given no object; only ResetForNewEngine
// clears that.
bool FirebaseRemoteConfig::UsesBridge() { return !IsServicesOnlyDevice() && !bridgeMissing; }

FirebaseRemoteConfig* FirebaseRemoteConfig::Instance() { return instance; }

void FirebaseRemoteConfig::ResetForNewEngine() {
  instance = nullptr;
  ParameterReads::AnswersChanged();
  remoteConfigJava.reset();
  bridgeMissing = false;
  firebaseConfigInitialized = false;
  firebaseConfigReady = false;
  firebaseConfigFetched = false;
}

void FirebaseRemoteConfig::OnCreate() {
  instance = this;
  ParameterReads::AnswersChanged();
}

void FirebaseRemoteConfig::OnDestroy() {
  // A component destroyed after its successor was created must not clear the successor's
  // registration.
  if (instance == this) instance = nullptr;
  ParameterReads::AnswersChanged();
}

void FirebaseRemoteConfig::Initialize() {
  // Set before the bridge is tried and whatever the outcome, so it records only that Initialize
  // ran. TestMode leaves it alone.
  firebaseConfigInitialized = true;
  InitializeBridge(kMinimumFetchIntervalSeconds);
}

void FirebaseRemoteConfig::TestMode() { InitializeBridge(0); }

void FirebaseRemoteConfig::InitializeBridge(int minimumFetchIntervalSeconds) {
  // Leaves without an event or a flag, so code that waits for a fetch must check UsesBridge first.
  // After a missing bridge it also keeps a second call from raising the failure event again.
  if (!UsesBridge()) return;
  if (!remoteConfigJava) {
    remoteConfigJava = platform::AsObject(platform::NativeClasses::CallStatic(kBridgeClass, "getInstance"));
  }
  if (!remoteConfigJava) {
    // No bridge will ever answer a fetch: this run has no remote values, and whoever waits
    // for the first fetch (the ad start) is told it failed rather than waiting for good.
    engine::EngineLog::Warning(std::string(kLog) + "no native remote configuration");
    // Both flags are set before the event, so a handler that asks UsesBridge or
    // FirebaseConfigFetched already sees the final state.
    bridgeMissing = true;
    firebaseConfigFetched = true;
    FirebaseRemoteConfigFetchedFailEvent();
    return;
  }
  remoteConfigJava->Call("initialize", {static_cast<std::int64_t>(minimumFetchIntervalSeconds)});
}

void FirebaseRemoteConfig::FetchFirebaseRemoteConfig() {
  // Without a handle the request is dropped and no event follows.
  if (!UsesBridge() || !remoteConfigJava) return;
  remoteConfigJava->Call("fetch", {});
}

std::string FirebaseRemoteConfig::GetValueForKey(std::string_view key) {
  // A tester's override for this run (the QA panel) stands in for the fetched value.
  if (auto overridden = ParameterOverrides::Find(key)) return std::string(*overridden);
  if (!instance) return {};
  // The map's transparent comparator lets find take the string_view directly, without building a
  // string for each lookup.
  auto it = instance->remoteConfigs_.find(key);
  return it == instance->remoteConfigs_.end() ? std::string() : it->second;
}

std::string_view FirebaseRemoteConfig::ValueView(std::string_view key) {
  if (auto overridden = ParameterOverrides::Find(key)) return *overridden;
  if (!instance) return {};
  auto it = instance->remoteConfigs_.find(key);
  return it == instance->remoteConfigs_.end() ? std::string_view() : std::string_view(it->second);
}

bool FirebaseRemoteConfig::HasKey(std::string_view key) {
  // An override counts as a present key even when no fetch has delivered it.
  if (ParameterOverrides::Find(key)) return true;
  return instance && instance->remoteConfigs_.find(key) != instance->remoteConfigs_.end();
}

void FirebaseRemoteConfig::OnNativeMessage(std::string_view operation, std::string_view argument) {
  // The handlers take a std::string, so the view is copied once here. An operation that matches no
  // name below is logged and changes nothing.
  const std::string text(argument);
  if (operation == "OnInitializeSucceeded") return OnInitializeSucceeded();
  if (operation == "ConfigInitialized") return ConfigInitialized(text);
  if (operation == "OnInitializeFailed") return OnInitializeFailed();
  if (operation == "OnFetchFailed") return OnFetchFailed();
  if (operation == "ConfigLoadFailed") return ConfigLoadFailed(text);
  if (operation == "OnFetchSucceeded") return OnFetchSucceeded();
  if (operation == "OnForceFetchSucceeded") return OnForceFetchSucceeded();
  if (operation == "ConfigJsonReceiver") return ConfigJsonReceiver(text);
  engine::EngineLog::Warning(std::string(kLog) + "unknown callback '" + std::string(operation) + "'");
}

void FirebaseRemoteConfig::OnInitializeSucceeded() { FirebaseRemoteConfigInitializedSuccessfulEvent(); }
void FirebaseRemoteConfig::ConfigInitialized(const std::string&) {
  FirebaseRemoteConfigInitializedSuccessfulEvent();
}
// A failed initialisation is reported as a failed fetch, which releases whoever waits for the
// first fetch.
void FirebaseRemoteConfig::OnInitializeFailed() { Failed(); }
void FirebaseRemoteConfig::OnFetchFailed() { Failed(); }
void FirebaseRemoteConfig::ConfigLoadFailed(const std::string& message) {
  engine::EngineLog::Warning(std::string(kLog) + "ConfigLoadFailed :: " + message);
  Failed();
}

void FirebaseRemoteConfig::OnFetchSucceeded() {
  // When CopyEntries returns false it has already reported the failure, so nothing more may be
  // raised here. Ordinary and forced fetches differ only in the event they raise.
  if (CopyEntries()) Fetched(FirebaseRemoteConfigFetchedSuccessfulEvent);
}
void FirebaseRemoteConfig::OnForceFetchSucceeded() {
  if (CopyEntries()) Fetched(FirebaseRemoteConfigForceFetchedSuccessfulEvent);
}

// The whole new set is read first and swapped in at once, so readers never see a map
// half filled.
bool FirebaseRemoteConfig::CopyEntries() {
  if (!remoteConfigJava) {
    Failed();
    return false;
  }
  std::shared_ptr<platform::NativeObject> list =
      platform::AsObject(remoteConfigJava->Call("getRemoteConfigs", {}));
  if (!list) {
    engine::EngineLog::Warning(std::string(kLog) + "the fetched list is missing; old values kept");
    Failed();
    return false;
  }
  std::map<std::string, std::string, std::less<>> values;
  // A list of size zero skips the loop and still succeeds: the old values give way to an empty
  // map.
  const std::int64_t size = platform::AsInt(list->Call("size", {}), 0);
  for (std::int64_t i = 0; i < size; ++i) {
    std::shared_ptr<platform::NativeObject> entry = platform::AsObject(list->Call("get", {i}));
    // A missing entry is skipped and does not fail the fetch. If two entries share a key, the
    // later one overwrites the earlier.
    if (!entry) continue;
    values[entry->GetStringField("key")] = entry->GetStringField("value");
  }
  // Views handed out by ValueView end here. The notice comes after the move, so that a reader who
  // looks again finds the new values.
  remoteConfigs_ = std::move(values);
    ParameterReads::AnswersChanged();
  return true;
}

// Text that is no JSON object is a failed fetch: the values in use stay. Members that
// are not strings keep their JSON text; of duplicate keys the last one counts.
void FirebaseRemoteConfig::ConfigJsonReceiver(const std::string& json) {
  // Empty text skips the parsing and keeps the current map, yet still counts as a successful
  // fetch.
  if (!json.empty()) {
    nlohmann::json parsed = engine::ParseOutsideJson(json);
    if (!parsed.is_object()) {
      engine::EngineLog::Warning(std::string(kLog) + "ConfigJsonReceiver :: " +
                                 (parsed.is_discarded() ? "the text is not JSON"
                                                        : "the text is not a JSON object") +
                                 "; old values kept");
      Failed();
      return;
    }
    std::map<std::string, std::string, std::less<>> values;
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
      // Strings are taken without their JSON quotes, which dump would keep. For example
      // {"a":"x","b":5,"c":true} is stored as the texts x, 5 and true.
      values[it.key()] = it->is_string() ? it->get<std::string>() : it->dump();
    }
    remoteConfigs_ = std::move(values);
    ParameterReads::AnswersChanged();
  }
  Fetched(FirebaseRemoteConfigFetchedSuccessfulEvent);
}

void FirebaseRemoteConfig::Fetched(engine::Event<>& event) {
  // The flags go first, so handlers of the event see them set.
  firebaseConfigReady = true;
  firebaseConfigFetched = true;
  event();
}

void FirebaseRemoteConfig::Failed() {
  // The ready flag is left as it is: after an earlier success it stays true, since the older
  // values remain in use.
  firebaseConfigFetched = true;
  FirebaseRemoteConfigFetchedFailEvent();
}

}  // namespace rampline::sdk
