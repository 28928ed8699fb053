/*
 * Keeps the proxy registry and the shared parent object, and forwards native messages to the main
 * thread. The registry is keyed by component class and then by name, so proxies of different
 * classes may share a name. Delivery goes by object name through the platform layer and does not
 * consult the registry.
 */
#include "framework/core/NativeProxyUtility.h"

#include "framework/core/Log.h"
#include "framework/core/ThreadUtility.h"

namespace Talvane::Utility {

const std::string& NativeProxy::Name() const { return sceneObject().name(); }

std::map<std::type_index, NativeProxyUtility::ByName>& NativeProxyUtility::Registry() {
  static std::map<std::type_index, ByName> proxies;
  return proxies;
}

rampline::engine::SceneObject* NativeProxyUtility::Parent(rampline::engine::Engine& engine) {
  static rampline::engine::Handle<rampline::engine::SceneObject> parent;
  // True on first use and again once the earlier parent is gone; a new one is then made.
  if (!parent.IsUsable()) {
    rampline::engine::SceneObject* object = engine.CreateObject(kParentName);
    object->transform().SetLocalPosition({0.f, 0.f, 0.f});
    engine.DontDestroyOnLoad(object);
    parent = object;
  }
  return parent.get();
}

void NativeProxyUtility::SendMessage(std::string objectName, std::string operation,
                                     std::string argument) {
  // The strings are moved into the task because it may run after the caller has returned.
  ThreadUtility::ExecuteOnMainThread([objectName = std::move(objectName),
                                      operation = std::move(operation),
                                      argument = std::move(argument)] {
    // The engine is looked up when the task runs, not when it is queued; having none ends in the
    // same warning as an unknown name.
    rampline::engine::Engine* engine = rampline::engine::Engine::Current();
    if (!engine || !rampline::platform::DeliverNativeMessage(*engine, objectName, operation,
                                                             argument)) {
      Log::WarningFormat("No native proxy named '{0}' for operation '{1}'", objectName,
                         operation);
    }
  });
}

}  // namespace Talvane::Utility
