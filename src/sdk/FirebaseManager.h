#pragma once
// The object "FirebaseManager" that the native analytics class answers: the app-instance
// id and the installation token arrive here as messages.
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "framework/core/Event.h"
#include "platform/NativeMessages.h"

namespace rampline::sdk {

class FirebaseManager final : public engine::Component, public platform::NativeMessageReceiver {
 public:
  static constexpr const char* kObjectName = "FirebaseManager";
  static std::string AppInstanceId;
  static std::string FirebaseInstallationAuthToken;
  static Talvane::Event<const std::string&> FirebaseAuthTokenReceived;

  void OnNativeMessage(std::string_view operation, std::string_view argument) override;
  void AppInstanceIdReceived(std::string_view value);
  void FirebaseInstallationAuthTokenReceived(std::string_view value);
};

}  // namespace rampline::sdk
