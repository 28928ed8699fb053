/*
 * Connects configuration sources to the logger. Factories collect in a process-wide list;
 * instances made from them are handed to an initializer, which owns them, subscribes to their
 * change events and passes their configurations to the logger. Later changes arrive through
 * OnConfigChanged, which swaps the configuration and works out category autogeneration again.
 */
#include "framework/core/LoggerOutputInitializer.h"

#include <mutex>

#include "framework/core/Logger.h"

namespace Talvane::FilteredLogger {

namespace {

// The mutex guards both the factory list and the handler; factories and the handler are copied
// under it and called after it is released.
struct LoaderTypes {
  std::mutex mutex;
  std::vector<LoggerOutputInitializer::LoaderFactory> factories;
  std::function<void(std::unique_ptr<ILoggerOutputConfigLoader>)> onAdded;
};

LoaderTypes& TheLoaderTypes() {
  static LoaderTypes types;
  return types;
}

}  // namespace

LoggerOutputInitializer::~LoggerOutputInitializer() {
  for (std::size_t i = 0; i < loaders_.size(); ++i) {
    // tokens_[i] belongs to loaders_[i]: a loader is stored just before Attach() adds its token,
    // so the two lists must keep the same order.
    loaders_[i]->LoggerOutputConfigChangedFrom.Unsubscribe(tokens_[i]);
  }
}

void LoggerOutputInitializer::RegisterLoaderType(LoaderFactory factory) {
  LoaderTypes& types = TheLoaderTypes();
  std::function<void(std::unique_ptr<ILoggerOutputConfigLoader>)> onAdded;
  {
    std::lock_guard lock(types.mutex);
    types.factories.push_back(factory);
    onAdded = types.onAdded;
  }
  // Called without the lock, because a factory or handler that registers another source would
  // otherwise block on the same non-recursive mutex. With no handler set, the factory just waits
  // in the list for GetOutputLoaders().
  if (onAdded) onAdded(factory());
}

std::vector<std::unique_ptr<ILoggerOutputConfigLoader>>
LoggerOutputInitializer::GetOutputLoaders() {
  LoaderTypes& types = TheLoaderTypes();
  std::vector<LoaderFactory> factories;
  {
    std::lock_guard lock(types.mutex);
    factories = types.factories;
  }
  std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders;
  for (const auto& factory : factories) loaders.push_back(factory());
  return loaders;
}

bool LoggerOutputInitializer::Attach(ILoggerOutputConfigLoader& loader) {
  // Subscribing comes before loading, so a source that has no configuration yet can still deliver
  // one later through its event.
  tokens_.push_back(loader.LoggerOutputConfigChangedFrom.Subscribe(
      [this](const std::shared_ptr<ILoggerOutputConfig>& newConfig,
             const std::shared_ptr<ILoggerOutputConfig>& oldConfig) {
        OnConfigChanged(newConfig, oldConfig);
      }));
  if (!loader.Load()) return false;
  // A second load picks up what the first one may have initialised on the way.
  if (auto config = loader.Load()) logger_.AddConfig(config);
  return true;
}

void LoggerOutputInitializer::LoadOutputsConfigs(
    std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders) {
  if (loaders.empty()) {
    logger_.SetAutogenerateCategories(true);
    return;
  }
  bool autogenerate = false;
  for (auto& loader : loaders) {
    // The reference is taken before the move empties the unique_ptr; the loader itself stays at
    // the same address.
    ILoggerOutputConfigLoader& ref = *loader;
    loaders_.push_back(std::move(loader));
    if (Attach(ref)) autogenerate |= ref.AutogenerateCategories();
  }
  logger_.SetAutogenerateCategories(autogenerate);
}

void LoggerOutputInitializer::AddLoader(std::unique_ptr<ILoggerOutputConfigLoader> loader) {
  ILoggerOutputConfigLoader& ref = *loader;
  // Read before the push. The first source replaces the current setting, later ones can only
  // switch it on: if autogeneration was on for lack of sources and the first one answers false, it
  // goes off.
  bool first = loaders_.empty();
  loaders_.push_back(std::move(loader));
  if (Attach(ref)) {
    logger_.SetAutogenerateCategories((!first && logger_.AutogenerateCategories()) ||
                                      ref.AutogenerateCategories());
  }
}

void LoggerOutputInitializer::OnConfigChanged(
    const std::shared_ptr<ILoggerOutputConfig>& newConfig,
    const std::shared_ptr<ILoggerOutputConfig>& oldConfig) {
  // Removal must come first: both arguments may be the same node, and adding before removing would
  // end with taking it out again.
  if (oldConfig) logger_.RemoveConfig(oldConfig);
  if (newConfig) logger_.AddConfig(newConfig);
  bool autogenerate = false;
  for (const auto& loader : loaders_) autogenerate |= loader->AutogenerateCategories();
  logger_.SetAutogenerateCategories(autogenerate);
}

void LoggerOutputInitializer::SetLoaderAddedHandler(
    std::function<void(std::unique_ptr<ILoggerOutputConfigLoader>)> handler) {
  LoaderTypes& types = TheLoaderTypes();
  std::lock_guard lock(types.mutex);
  types.onAdded = std::move(handler);
}

}  // namespace Talvane::FilteredLogger
