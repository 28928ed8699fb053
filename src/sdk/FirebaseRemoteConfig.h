#pragma once
// Remote configuration: the component on the child "FirebaseRemoteConfig" of the SDK
// object. It drives the native remote-configuration bridge by class and method name,
// takes its answers as messages to the object "FirebaseRemoteConfig", and keeps the
// last fetched values in one flat string map that readers look up synchronously.
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Event.h"
#include "platform/NativeMessages.h"

namespace rampline::platform {
class NativeObject;
}

namespace rampline::sdk {

class FirebaseRemoteConfig : public engine::Component, public platform::NativeMessageReceiver {
 public:
  static constexpr const char* kObjectName = "FirebaseRemoteConfig";
  static constexpr const char* kBridgeClass =
      "com.ardenza.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig";
  static constexpr int kMinimumFetchIntervalSeconds = 3600;

  static engine::Event<> FirebaseRemoteConfigInitializedSuccessfulEvent;
  static engine::Event<> FirebaseRemoteConfigFetchedSuccessfulEvent;
  static engine::Event<> FirebaseRemoteConfigForceFetchedSuccessfulEvent;
  static engine::Event<> FirebaseRemoteConfigFetchedFailEvent;
  static engine::Event<> FirebaseRemoteConfigInitializedFailEvent;  // never raised

  // Sets FirebaseConfigInitialized, then initialises the bridge (3600 s interval).
  static void Initialize();
  // Initialises the bridge with a minimum fetch interval of 0.
  static void TestMode();
  static void FetchFirebaseRemoteConfig();
  void FetchRemoteConfig() { FetchFirebaseRemoteConfig(); }

  // The fetched value; empty without component, map or key.
  static std::string GetValueForKey(std::string_view key);
  // The same without a copy; valid until the next fetch result replaces the map.
  static std::string_view ValueView(std::string_view key);
  // Whether the last fetched map holds the key (the value may be empty).
  static bool HasKey(std::string_view key);

  static bool FirebaseConfigReady() { return firebaseConfigReady; }
  static bool FirebaseConfigFetched() { return firebaseConfigFetched; }
  static bool FirebaseConfigInitialized() { return firebaseConfigInitialized; }
  // Whether initialisation made bridge calls: a device with only the alternative
  // services makes none, so no fetch answer will ever come.
  static bool UsesBridge();

  static FirebaseRemoteConfig* Instance();
  // A new engine in the same process (tests): no component, flags cleared.
  static void ResetForNewEngine();

  const std::map<std::string, std::string, std::less<>>& remoteConfigs() const {
    return remoteConfigs_;
  }

  // The bridge's answers (delivered to the object "FirebaseRemoteConfig").
  void OnInitializeSucceeded();
  void ConfigInitialized(const std::string& message);
  void OnInitializeFailed();
  void OnFetchFailed();
  void ConfigLoadFailed(const std::string& message);
  void OnFetchSucceeded();
  void OnForceFetchSucceeded();
  void ConfigJsonReceiver(const std::string& json);

  void OnNativeMessage(std::string_view operation, std::string_view argument) override;
  void OnCreate() override;
  void OnDestroy() override;

  // Whether the device runs only the alternative mobile services (local "FORCE_HMS", or
  // the device utility says so): then remote configuration makes no bridge calls.
  static bool IsServicesOnlyDevice();

 private:
  static void InitializeBridge(int minimumFetchIntervalSeconds);
  bool CopyEntries();
  void Fetched(engine::Event<>& event);
  void Failed();

  static FirebaseRemoteConfig* instance;
  static std::shared_ptr<platform::NativeObject> remoteConfigJava;
  static bool bridgeMissing;  // getInstance answered nothing: no bridge this run
  static bool firebaseConfigInitialized;
  static bool firebaseConfigReady;
  static bool firebaseConfigFetched;

  std::map<std::string, std::string, std::less<>> remoteConfigs_;
};

}  // namespace rampline::sdk
