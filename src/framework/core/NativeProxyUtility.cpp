#include "framework/core/NativeProxyUtility.h"

#include <vector>

#include "framework/core/Log.h"
#include "framework/core/ThreadUtility.h"

namespace Talvane::Utility {

std::recursive_mutex& NativeProxyUtility::Mutex() {
  static std::recursive_mutex mutex;
  return mutex;
}

std::map<std::type_index, NativeProxyUtility::ByName>& NativeProxyUtility::Proxies() {
  static std::map<std::type_index, ByName> proxies;
  return proxies;
}

void NativeProxyUtility::SendMessage(std::string objectName, std::string operation,
                                     std::string argument) {
  ThreadUtility::ExecuteOnMainThread(
      [objectName = std::move(objectName), operation = std::move(operation),
       argument = std::move(argument)] { Deliver(objectName, operation, argument); });
}

// Runs on the main thread, where proxies are added and removed, so a found proxy stays
// alive for the call.
void NativeProxyUtility::Deliver(const std::string& objectName, const std::string& operation,
                                 const std::string& argument) {
  std::vector<NativeProxy*> targets;
  {
    std::lock_guard lock(Mutex());
    for (auto& [type, byName] : Proxies()) {
      auto it = byName.find(objectName);
      if (it != byName.end()) targets.push_back(it->second.get());
    }
  }
  if (targets.empty()) {
    Log::WarningFormat("No native proxy named '{0}' for operation '{1}'", objectName, operation);
    return;
  }
  for (NativeProxy* proxy : targets) proxy->OnNativeMessage(operation, argument);
}

}  // namespace Talvane::Utility
