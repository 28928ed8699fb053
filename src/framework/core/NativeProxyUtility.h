#pragma once
// Named proxy objects through which the native side calls back into the application:
// it names a proxy and an operation and passes one string argument; the call reaches
// the proxy on the main thread. Proxies are registered per class and name.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>

namespace Talvane::Utility {

// Base of every proxy; subclasses answer the operations they know.
class NativeProxy {
 public:
  virtual ~NativeProxy() = default;
  const std::string& Name() const { return name_; }
  // The parent all proxies hang under, as the native side knows it.
  static constexpr std::string_view kParentName = "NativeProxyParent";
  virtual void OnNativeMessage(std::string_view operation, std::string_view argument) = 0;

 private:
  friend class NativeProxyUtility;
  std::string name_;
};

class NativeProxyUtility {
 public:
  // The proxy of class T named `name`, created and registered when there is none.
  template <class T>
  static T& GetOrAddNativeProxy(std::string_view name) {
    std::lock_guard lock(Mutex());
    auto& byName = Proxies()[std::type_index(typeid(T))];
    auto it = byName.find(name);
    if (it == byName.end()) {
      auto proxy = std::make_unique<T>();
      proxy->name_ = std::string(name);
      it = byName.emplace(std::string(name), std::move(proxy)).first;
    }
    return static_cast<T&>(*it->second);
  }

  template <class T>
  static T* GetNativeProxy(std::string_view name) {
    std::lock_guard lock(Mutex());
    auto& byName = Proxies()[std::type_index(typeid(T))];
    auto it = byName.find(name);
    return it == byName.end() ? nullptr : static_cast<T*>(it->second.get());
  }

  // Answers whether a proxy was removed (and destroyed).
  template <class T>
  static bool RemoveNativeProxy(std::string_view name) {
    std::unique_ptr<NativeProxy> removed;
    std::lock_guard lock(Mutex());
    auto& byName = Proxies()[std::type_index(typeid(T))];
    auto it = byName.find(name);
    if (it == byName.end()) return false;
    removed = std::move(it->second);
    byName.erase(it);
    return true;
  }

  // The native side's entry point, callable from any thread: delivers the operation to
  // every proxy named `objectName` on the main thread. Unknown names are logged.
  static void SendMessage(std::string objectName, std::string operation, std::string argument);

 private:
  using ByName = std::map<std::string, std::unique_ptr<NativeProxy>, std::less<>>;
  static std::recursive_mutex& Mutex();
  static std::map<std::type_index, ByName>& Proxies();
  static void Deliver(const std::string& objectName, const std::string& operation,
                      const std::string& argument);
};

}  // namespace Talvane::Utility
