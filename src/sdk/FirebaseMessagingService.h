#pragma once
// Push messaging: a framework service that fetches the device's push token through the
// publisher's native messaging class and collects the data of push notifications, both
// those that arrive while the game runs and the one whose tap opened the application.
// Native answers come back as messages to a proxy component. The attribution start
// hands the token on as its uninstall token.
//
// Notification data can carry personal data, so the log names keys and sizes only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/core/CoreService.h"
#include "framework/core/Event.h"
#include "framework/core/NativeProxyUtility.h"

namespace rampline::platform {
class NativeObject;
}

namespace rampline::sdk {

class IFirebaseMessagingService : public virtual Talvane::AsyncCoreService {
 public:
  Talvane::Event<> MessageReceived;
  Talvane::Event<const std::string&> TokenReceived;
  virtual bool HasData() const = 0;
  virtual const std::string& PushToken() const = 0;
  virtual std::map<std::string, std::string>& GetData() = 0;
  virtual void ClearNotifications() = 0;
  virtual void Fetch() = 0;
};

class AndroidFirebaseMessagingService;

// The proxy the native side answers; forwards to its service.
class AndroidFirebaseMessagingComponent final : public Talvane::Utility::NativeProxy {
 public:
  std::weak_ptr<AndroidFirebaseMessagingService> Service;
  void OnNativeMessage(std::string_view operation, std::string_view argument) override;
};

class AndroidFirebaseMessagingService final
    : public IFirebaseMessagingService,
      public std::enable_shared_from_this<AndroidFirebaseMessagingService> {
 public:
  static constexpr const char* INTENT_EXTRAS_MESSAGE_ID = "google.message_id";
  static constexpr const char* kNativeClass =
      "com.ardenza.plugins.firebase.messaging.ArdenzaFirebaseMessagingService";
  static constexpr const char* kObjectNameField = "gameObjectName";
  static constexpr const char* kActivityClass = "rampline.platform.CurrentActivity";
  static constexpr const char* kNotificationKeyPrefix = "ardenza.";

  // Whether the device runs only the alternative mobile services (no native calls then).
  // Set by the SDK's start-up; absent means no.
  static void SetServicesOnlyTest(std::function<bool()> test);

  void StartService(std::function<void(bool success)> done) override;
  void StopService(std::function<void()> done) override;

  bool HasData() const override { return !notificationData.empty(); }
  const std::string& PushToken() const override { return pushToken; }
  std::map<std::string, std::string>& GetData() override;
  void ClearNotifications() override;
  void Fetch() override { ProcessIntentExtras(); }

  // Native answers, forwarded by the proxy component.
  void OnMessageReceived(std::string_view messageJson);
  void OnTokenFetchSucceeded(std::string_view token);
  void OnTokenFetchFailed(std::string_view message);

  void ProcessIntentExtras();

  // The "data" entries of a push message as text; none when the message is not a JSON
  // object with a "data" object.
  static std::optional<std::vector<std::pair<std::string, std::string>>> ReadMessageData(
      std::string_view messageJson);

  bool IsStarted() const { return IsInitialized(); }
  // Whether a native class handle is held (released at stop).
  bool HoldsNativeClass() const { return javaClass != nullptr; }
  const std::string& ProxyName() const { return gameObjectName; }

 protected:
  void OnInitialize(InitializeCallback callback) override;
  void OnDeinitialize(DeinitializeCallback callback) override;

 private:
  std::string pushToken;
  std::shared_ptr<platform::NativeObject> javaClass;
  std::string gameObjectName;
  std::map<std::string, std::string> notificationData;
  std::set<std::string> processedNotifications;
};

// Registers the contract and the service with the framework's type registry. Idempotent.
void RegisterFirebaseMessagingTypes();

}  // namespace rampline::sdk
