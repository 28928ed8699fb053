#pragma once
// Finds the logger's output configuration sources and keeps the logger in step with
// them. Sources register their class once (RegisterLoaderType); the logger creates
// one of each, in registration order, when it starts.
#include <functional>
#include <memory>
#include <vector>

#include "framework/core/LoggerOutputConfigLoader.h"

namespace Talvane::FilteredLogger {

class Logger;

class LoggerOutputInitializer {
 public:
  using LoaderFactory = std::function<std::unique_ptr<ILoggerOutputConfigLoader>()>;

  explicit LoggerOutputInitializer(Logger& logger) : logger_(logger) {}
  ~LoggerOutputInitializer();

  // Adds a source class; a logger already running loads it at once.
  static void RegisterLoaderType(LoaderFactory factory);
  template <class T>
  static void RegisterLoaderType() {
    RegisterLoaderType([] { return std::make_unique<T>(); });
  }
  // Who hears of a source class registered later (the process-wide logger).
  static void SetLoaderAddedHandler(
      std::function<void(std::unique_ptr<ILoggerOutputConfigLoader>)> handler);
  // One new instance of every registered source.
  static std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> GetOutputLoaders();

  // With no sources, autogeneration of categories is switched on.
  void LoadOutputsConfigs(std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders);
  void AddLoader(std::unique_ptr<ILoggerOutputConfigLoader> loader);
  const std::vector<std::unique_ptr<ILoggerOutputConfigLoader>>& Loaders() const {
    return loaders_;
  }

 private:
  // Subscribes and loads; answers whether the source gave a configuration.
  bool Attach(ILoggerOutputConfigLoader& loader);
  void OnConfigChanged(const std::shared_ptr<ILoggerOutputConfig>& newConfig,
                       const std::shared_ptr<ILoggerOutputConfig>& oldConfig);

  Logger& logger_;
  std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders_;
  std::vector<int> tokens_;
};

}  // namespace Talvane::FilteredLogger
