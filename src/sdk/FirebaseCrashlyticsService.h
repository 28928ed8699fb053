#pragma once
// The crash-report service: a framework service (started by the service container) that
// forwards custom keys, log messages, the user id and exceptions to the platform's crash
// reporter. At start it stamps every report with the SDK's version and the version of
// each framework module (TovikCoreModules), so a report says which build it came from.
#include <string>
#include <utility>
#include <vector>

#include "framework/core/CoreService.h"

namespace rampline::sdk {

class IFirebaseCrashlyticsService : public virtual Talvane::AsyncCoreService {
 public:
  virtual void SetCustomKey(const std::string& key, const std::string& value) = 0;
  virtual void SetCustomKey(const std::string& key, int value) = 0;
  virtual void SetCustomKey(const std::string& key, float value) = 0;
  virtual void SetCustomKey(const std::string& key, bool value) = 0;
  virtual void LogMessage(const std::string& message) = 0;
  virtual void SetUserId(const std::string& id) = 0;
  virtual void LogException(const std::string& exception) = 0;
  virtual void SetCrashlyticsCollectionEnabled(bool enabled) = 0;
  // Writes a test crash report and ends the process.
  virtual void CrashlyticsCrash() = 0;
};

// Module name and version of every framework and SDK module in this build, then the
// build's bundle version, product name and application identifier.
struct TovikCoreModules {
  static std::vector<std::pair<std::string, std::string>> Entries();
};

class AndroidFirebaseCrashlyticsService final : public IFirebaseCrashlyticsService {
 public:
  // The native class whose static calls this service makes.
  static constexpr const char* kNativeClass = "com.ardenza.sdk.firebase.FCrashlytics";

  void StartService(std::function<void(bool success)> done) override;

  void SetCustomKey(const std::string& key, const std::string& value) override;
  void SetCustomKey(const std::string& key, int value) override;
  void SetCustomKey(const std::string& key, float value) override;
  void SetCustomKey(const std::string& key, bool value) override;
  void LogMessage(const std::string& message) override;
  void SetUserId(const std::string& id) override;
  void LogException(const std::string& exception) override;
  void SetCrashlyticsCollectionEnabled(bool enabled) override;
  void CrashlyticsCrash() override;

 protected:
  void OnInitialize(InitializeCallback callback) override;
  void OnDeinitialize(DeinitializeCallback callback) override;
};

// Registers the contract and the service with the framework's type registry. Idempotent.
void RegisterCrashlyticsTypes();

}  // namespace rampline::sdk
