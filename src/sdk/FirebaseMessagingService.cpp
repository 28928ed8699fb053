/*
 * Receives push tokens and messages from the native messaging class and passes them on as events.
 * Native messages reach the component, which forwards them by name to the service it holds weakly.
 * The service stores the token or the message data before it raises TokenReceived or
 * MessageReceived, so handlers can read the stored state. ProcessIntentExtras is a second way in
 * for message data, taken from the activity's extras. AppsFlyerProvider uses the token event to
 * pass the token to the attribution SDK.
 */
#include "sdk/FirebaseMessagingService.h"

#include <mutex>
#include <nlohmann/json.hpp>

#include "engine/EngineLog.h"
#include "framework/core/Core.h"
#include "framework/core/ReflectionUtility.h"
#include "platform/NativeBridge.h"
#include "engine/JsonNesting.h"

namespace rampline::sdk {
namespace {

using engine::EngineLog;

std::function<bool()>& ServicesOnlyTest() {
  static std::function<bool()> test;
  return test;
}

bool ServicesOnlyDevice() { return ServicesOnlyTest() && ServicesOnlyTest()(); }

// Replaces the first "{0}" only, and returns a pattern without one unchanged.
std::string Format(std::string_view pattern, std::string_view value) {
  std::string out(pattern);
  if (auto at = out.find("{0}"); at != std::string::npos) out.replace(at, 3, value);
  return out;
}

// The value's text without the value: its size is all the log may say of it.
std::string SizeOf(std::string_view value) {
  return "(" + std::to_string(value.size()) + " characters)";
}

}  // namespace

void AndroidFirebaseMessagingComponent::OnNativeMessage(std::string_view operation,
                                                        std::string_view argument) {
  EngineLog::Info(typeName() + "::" + std::string(operation));
  // Locked once for the whole dispatch, so the service cannot be destroyed while it handles the
  // message. If it is already gone, the message is logged and dropped.
  std::shared_ptr<AndroidFirebaseMessagingService> service = Service.lock();
  if (operation == "OnMessageReceived") {
    EngineLog::Info("Message JSON:\n" + SizeOf(argument));
    if (service) service->OnMessageReceived(argument);
  } else if (operation == "OnTokenFetchSucceeded") {
    if (service) service->OnTokenFetchSucceeded(argument);
  } else if (operation == "OnTokenFetchFailed") {
    if (service) service->OnTokenFetchFailed(argument);
  } else {
    EngineLog::Warning(typeName() + " :: unknown native operation " + std::string(operation));
  }
}

void AndroidFirebaseMessagingService::SetServicesOnlyTest(std::function<bool()> test) {
  ServicesOnlyTest() = std::move(test);
}

void AndroidFirebaseMessagingService::StartService(std::function<void(bool success)> done) {
  EngineLog::Info(Format("{0}::Initialize", ServiceTypeName()));
  Initialize(std::move(done));
}

void AndroidFirebaseMessagingService::StopService(std::function<void()> done) {
  EngineLog::Info(Format("{0}::Deinitialize", ServiceTypeName()));
  Deinitialize(std::move(done));
}

void AndroidFirebaseMessagingService::OnInitialize(InitializeCallback callback) {
  if (!ServicesOnlyDevice()) {
    javaClass = platform::NativeClasses::Find(kNativeClass);
    if (javaClass) {
      gameObjectName = javaClass->GetStringField(kObjectNameField);
      // The receiving object takes its name from the native class. It has to exist and know its
      // service before fetchToken is called, or the answer would find nobody to take it.
      if (auto* proxy = Talvane::Utility::NativeProxyUtility::GetOrAddNativeProxy<
              AndroidFirebaseMessagingComponent>(gameObjectName)) {
        // Gives a usable pointer only if a shared pointer owns the service.
        proxy->Service = weak_from_this();
      }
      javaClass->Call("fetchToken", {});
    } else {
      EngineLog::Warning(ServiceTypeName() + " :: the native messaging class is not available");
    }
  }
  // The start succeeds at once; the token arrives later.
  callback(true);
}

void AndroidFirebaseMessagingService::OnDeinitialize(DeinitializeCallback callback) {
  if (!ServicesOnlyDevice()) {
    // The name is empty when the native class was never found, and then there is no proxy to
    // remove.
    if (!gameObjectName.empty()) {
      Talvane::Utility::NativeProxyUtility::RemoveNativeProxy<AndroidFirebaseMessagingComponent>(
          gameObjectName);
    }
    // From here on ClearNotifications makes no native call.
    javaClass.reset();
  }
  callback();
}

std::map<std::string, std::string>& AndroidFirebaseMessagingService::GetData() {
  EngineLog::Info(Format("{0}::GetData", ServiceTypeName()));
  // This is the live map, not a copy: the next message or ProcessIntentExtras clears it, so a
  // caller that needs the data longer must copy it.
  return notificationData;
}

void AndroidFirebaseMessagingService::ClearNotifications() {
  EngineLog::Info(Format("{0}::ClearNotifications", ServiceTypeName()));
  if (javaClass) javaClass->Call("clearNotifications", {});
}

// Keeps an empty message apart from an unusable one: {"data":{}} gives an empty list, while text
// without a "data" object gives nullopt. Values that are not strings become their JSON text, so 5
// is returned as "5". The ordered JSON type keeps the entries in the order of the message.
std::optional<std::vector<std::pair<std::string, std::string>>>
AndroidFirebaseMessagingService::ReadMessageData(std::string_view messageJson) {
  const nlohmann::ordered_json message =
      engine::ParseOutsideJson<nlohmann::ordered_json>(messageJson);
  if (message.is_discarded() || !message.is_object()) return std::nullopt;
  const auto data = message.find("data");
  if (data == message.end() || !data->is_object()) return std::nullopt;
  std::vector<std::pair<std::string, std::string>> entries;
  for (const auto& [key, value] : data->items()) {
    entries.emplace_back(key, value.is_string() ? value.get<std::string>() : value.dump());
  }
  return entries;
}

void AndroidFirebaseMessagingService::OnMessageReceived(std::string_view messageJson) {
  // Cleared before parsing, so an ignored message leaves no data of the previous one behind.
  notificationData.clear();
  const auto entries = ReadMessageData(messageJson);
  if (!entries) {
    EngineLog::Warning(ServiceTypeName() + " :: a push message that is not an object with " +
                       "\"data\" was ignored " + SizeOf(messageJson));
    return;
  }
  for (const auto& [key, text] : *entries) {
    EngineLog::Info("Notification data " + key + " = " + SizeOf(text));
    notificationData[key] = text;
  }
  MessageReceived();
}

void AndroidFirebaseMessagingService::OnTokenFetchSucceeded(std::string_view token) {
  // Only the first token raises InitializationSucceeded, and it does so before the token is
  // stored; code that needs the token must listen to TokenReceived, which is raised for later
  // tokens too.
  if (!isInitialized_) {
    isInitialized_ = true;
    InitializationSucceeded();
  }
  pushToken = std::string(token);
  TokenReceived(pushToken);
}

void AndroidFirebaseMessagingService::OnTokenFetchFailed(std::string_view /*message*/) {
  // A failure after the first token is ignored. One before it leaves the flag false, so a later
  // token can still report success.
  if (!isInitialized_) InitializationFailed();
}

void AndroidFirebaseMessagingService::ProcessIntentExtras() {
  EngineLog::Info(Format("{0}::ProcessIntentExtras", ServiceTypeName()));
  notificationData.clear();
  const platform::NativeValue answer =
      platform::NativeClasses::CallStatic(kActivityClass, "getIntentExtras");
  const auto* extras = std::get_if<platform::NativeBundle>(&answer);
  if (!extras) {
    EngineLog::Info("Intent extras null");
    return;
  }
  EngineLog::Info("Intent extras size: " + std::to_string(extras->size()));
  std::optional<std::string> messageId;
  // Collected apart from notificationData because the message id may come after the other extras;
  // without an id the entries are dropped and the stored data stays empty.
  std::map<std::string, std::string> data;
  for (const auto& [key, text] : *extras) {
    EngineLog::Info("Intent extras " + key + " = " + SizeOf(text));
    if (key == INTENT_EXTRAS_MESSAGE_ID) messageId = text;
    // Searching backwards from position 0 can match only at the start of the key, so this is a
    // prefix test.
    if (key.rfind(kNotificationKeyPrefix, 0) == 0) data[key] = text;
  }
  if (!messageId) return;
  EngineLog::Info("Intent extras contain message, storing data");
  notificationData = std::move(data);
  // The insert reports whether the id is new. Reading the same extras twice stores the data again
  // but raises MessageReceived only the first time.
  if (processedNotifications.insert(*messageId).second) {
    EngineLog::Info("Intent extras contain new message, sending event");
    MessageReceived();
  }
}

// Links the interface to its base type and registers the Android service under that interface, the
// type AppsFlyerProvider asks for. Further calls do nothing.
void RegisterFirebaseMessagingTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    Talvane::ReflectionUtility::Register<IFirebaseMessagingService, Talvane::ICoreServiceBase>();
    Talvane::Core::RegisterService<AndroidFirebaseMessagingService, IFirebaseMessagingService>();
  });
}

}  // namespace rampline::sdk
