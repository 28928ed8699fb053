#pragma once
// The framework's static facade. Initialize loads the configuration document, finds the
// services (the class the document names for each contract, and every other registered
// service class), orders them by their declared dependencies and starts them one after
// another; every service and game script then reaches the others through the facade.
// Started, read and stopped on the main thread.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/Application.h"
#include "framework/core/Config.h"
#include "framework/core/CoreService.h"
#include "framework/core/Event.h"
#include "framework/core/ReflectionUtility.h"

namespace rampline::engine {
class PreferenceStore;
}

namespace Talvane {

// What the game's boot hands the framework before it starts.
struct CoreEnvironment {
  rampline::engine::PreferenceStore* preferences = nullptr;  // not owned; outlives the facade
  Utility::ApplicationPaths paths;
  std::string shippedConfigPath;  // empty: <streaming assets>/config/talvane-config.json
};

class Core {
 public:
  using InitializeCallback = std::function<void(bool success)>;
  using DoneCallback = std::function<void()>;

  // Contract path keys in "servicesFacade/servicesConfig".
  static constexpr const char* kLoggerConfiguratorKey = "loggerConfiguratorServiceType";
  static constexpr const char* kLocalizationKey = "localizationServiceType";
  static constexpr const char* kAssetsKey = "assetsServiceType";
  static constexpr const char* kFrameHostKey = "frameHostServiceType";
  static constexpr const char* kDataKey = "dataServiceType";

  // The boot's entry: records the main thread, the directories and the preference
  // store, registers the core's types, then starts as Initialize(callback) does.
  static void Initialize(const CoreEnvironment& environment, InitializeCallback callback = {});
  // The same preparation, then the automatic start: Initialize() only when the
  // document's "servicesFacade" asks for it (the default).
  static void InitializeAutomatically(const CoreEnvironment& environment);
  static void Initialize(InitializeCallback callback = {});
  // At the first scene: starts when "servicesFacade" asks for it (the default).
  static void InitializeAutomatically();
  static void Deinitialize(DoneCallback callback = {});
  // Deinitialize, and with `clearServiceInstances` forget the services too.
  static void ShutDown(bool clearServiceInstances, DoneCallback callback = {});

  static bool IsInitialized();
  static bool IsInitializing();
  static bool IsDeinitializing();
  static bool IsShuttingDown();

  static std::shared_ptr<Talvane::Config> Config();

  // The first service (started or stopped, not forgotten) that is a T.
  template <class T>
  static std::shared_ptr<T> GetService() {
    for (const auto& service : Services()) {
      if (auto typed = std::dynamic_pointer_cast<T>(service)) return typed;
    }
    return nullptr;
  }

  // The well-known slots, filled when their service has started.
  template <class T = ICoreServiceBase>
  static std::shared_ptr<T> Localization() {
    return std::dynamic_pointer_cast<T>(Slot(kLocalizationKey));
  }
  template <class T = ICoreServiceBase>
  static std::shared_ptr<T> Locale() {
    return Localization<T>();
  }
  template <class T = ICoreServiceBase>
  static std::shared_ptr<T> Assets() {
    return std::dynamic_pointer_cast<T>(Slot(kAssetsKey));
  }
  template <class T = ICoreServiceBase>
  static std::shared_ptr<T> LoggerConfigurator() {
    return std::dynamic_pointer_cast<T>(Slot(kLoggerConfiguratorKey));
  }
  template <class T = ICoreServiceBase>
  static std::shared_ptr<T> FrameHost() {
    return std::dynamic_pointer_cast<T>(Slot(kFrameHostKey));
  }
  template <class T = ICoreServiceBase>
  static std::shared_ptr<T> Data() {
    return std::dynamic_pointer_cast<T>(Slot(kDataKey));
  }
  // This product names no remote-configuration handler.
  template <class T = ICoreServiceBase>
  static std::shared_ptr<T> RemoteConfigHandler() {
    return nullptr;
  }

  static Event<> WillInitialize;
  static Event<> InitializationSucceeded;
  static Event<> InitializationFailed;
  static Event<> WillDeinitialize;
  static Event<> Deinitialized;

  // Registers a service class with the contracts it implements and its declarations.
  template <class T, class... Contracts>
  static TypeInfo& RegisterService(ServiceDeclarations declarations = {},
                                   std::vector<std::string> formerNames = {}) {
    TypeInfo& info =
        ReflectionUtility::Register<T, ICoreServiceBase, Contracts...>(std::move(formerNames));
    info.MutableDeclarations() = std::move(declarations);
    return info;
  }
  // Registers a contract whose class the document names under `typeKey`.
  template <class I>
  static TypeInfo& RegisterServiceContract(std::string typeKey, std::string defaultType,
                                           ServiceDeclarations declarations = {}) {
    TypeInfo& info = ReflectionUtility::Register<I, ICoreServiceBase>();
    declarations.typeKey = std::move(typeKey);
    declarations.defaultType = std::move(defaultType);
    info.MutableDeclarations() = std::move(declarations);
    return info;
  }
  // The core's own services, contracts, outputs and the logger's configuration source.
  static void RegisterCoreTypes();
  // Limits which registered contracts and service classes the facade considers (tests);
  // none: all of them.
  static void SetServiceTypes(std::optional<std::vector<std::string>> fullNames);

 private:
  static const std::vector<std::shared_ptr<ICoreServiceBase>>& Services();
  static std::shared_ptr<ICoreServiceBase> Slot(const std::string& typeKey);
};

}  // namespace Talvane
