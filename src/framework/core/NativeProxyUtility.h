#pragma once
// Named proxy objects through which the native side calls back into the application:
// it names a proxy object and an operation and passes one string argument; the call
// reaches the proxy's component on the main thread. Each proxy is a scene object of
// its own under the parent "NativeProxyParent" (made on first use at the origin and
// kept across scene loads), registered per component class and name. Main thread only,
// except SendMessage.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "framework/core/TypeName.h"
#include "platform/NativeMessages.h"

namespace Talvane::Utility {

// Base of every proxy component; subclasses answer the operations they know.
class NativeProxy : public rampline::engine::Component, public rampline::platform::NativeMessageReceiver {
 public:
  const std::string& Name() const;
};

class NativeProxyUtility {
 public:
  static constexpr const char* kParentName = "NativeProxyParent";

  // The registered proxy of class T named `name`; otherwise a new inactive object of
  // that name with a T (and the `Extra` components), placed under the parent at local
  // position zero, registered, then activated. Null without a running engine.
  template <class T, class... Extra>
  static T* GetOrAddNativeProxy(std::string_view name) {
    if (T* existing = GetNativeProxy<T>(name)) return existing;
    rampline::engine::Engine* engine = rampline::engine::Engine::Current();
    if (!engine) return nullptr;
    rampline::engine::SceneObject* parent = Parent(*engine);
    rampline::engine::SceneObject* object = engine->CreateObject(std::string(name), parent);
    object->SetActive(false);
    // Made under its dotted type name, which its "{type}::operation" log lines carry.
    T* proxy = static_cast<T*>(object->AttachComponent(std::make_unique<T>(), TypeName<T>()));
    (object->AddComponent<Extra>(), ...);
    object->transform().SetLocalPosition({0.f, 0.f, 0.f});
    Registry()[std::type_index(typeid(T))][std::string(name)] = proxy;
    object->SetActive(true);
    return proxy;
  }

  template <class T>
  static T* GetNativeProxy(std::string_view name) {
    auto& byName = Registry()[std::type_index(typeid(T))];
    auto it = byName.find(name);
    if (it == byName.end()) return nullptr;
    if (!it->second.IsUsable()) {  // its object went with the engine or was destroyed
      byName.erase(it);
      return nullptr;
    }
    return static_cast<T*>(it->second.get());
  }

  // Unregisters the proxy and destroys its object; answers whether one was removed.
  template <class T>
  static bool RemoveNativeProxy(std::string_view name) {
    auto& byName = Registry()[std::type_index(typeid(T))];
    auto it = byName.find(name);
    if (it == byName.end()) return false;
    rampline::engine::Handle<NativeProxy> proxy = it->second;
    byName.erase(it);
    if (!proxy.IsUsable()) return false;
    proxy->engine().Destroy(&proxy->sceneObject());
    return true;
  }

  // The native side's entry point, callable from any thread: delivers the operation to
  // the proxies named `objectName` on the main thread. Unknown names are logged.
  static void SendMessage(std::string objectName, std::string operation, std::string argument);

 private:
  using ByName = std::map<std::string, rampline::engine::Handle<NativeProxy>, std::less<>>;
  static std::map<std::type_index, ByName>& Registry();
  static rampline::engine::SceneObject* Parent(rampline::engine::Engine& engine);
};

}  // namespace Talvane::Utility
