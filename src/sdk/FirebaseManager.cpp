/*
 * Receives the native side's two identity answers and keeps the latest of each in static strings,
 * which outlive the component. OnNativeMessage picks the handler by exact operation name; an
 * unknown name is only logged.
 */
#include "sdk/FirebaseManager.h"

#include "engine/EngineLog.h"
#include "sdk/FirebaseBinding.h"

namespace rampline::sdk {

std::string FirebaseManager::AppInstanceId;
std::string FirebaseManager::FirebaseInstallationAuthToken;
Talvane::Event<const std::string&> FirebaseManager::FirebaseAuthTokenReceived;

void FirebaseManager::OnNativeMessage(std::string_view operation, std::string_view argument) {
  if (operation == "AppInstanceIdReceived") {
    AppInstanceIdReceived(argument);
  } else if (operation == "FirebaseInstallationAuthTokenReceived") {
    FirebaseInstallationAuthTokenReceived(argument);
  } else {
    engine::EngineLog::Warning("FirebaseManager :: unknown native operation " +
                               std::string(operation));
  }
}

void FirebaseManager::AppInstanceIdReceived(std::string_view value) {
  AppInstanceId = std::string(value);
  // The binding gets the id too, so its own getter answers without this class.
  FirebaseBinding::SetAppInstanceId(AppInstanceId);
}

void FirebaseManager::FirebaseInstallationAuthTokenReceived(std::string_view value) {
  // A credential: kept in memory and handed on, never logged.
  FirebaseInstallationAuthToken = std::string(value);
  // The token is stored first, so a listener that reads the static field sees the value it was
  // handed.
  FirebaseAuthTokenReceived(FirebaseInstallationAuthToken);
}

}  // namespace rampline::sdk
