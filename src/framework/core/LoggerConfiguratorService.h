#pragma once
// The logger configurator: the output configuration source that turns the stored
// "logger" node into the logger's configuration, and the framework service that
// stands for it in the facade.
#include <memory>

#include "framework/core/CoreService.h"
#include "framework/core/LoggerConfiguratorConfigNode.h"
#include "framework/core/LoggerOutputConfigLoader.h"

namespace Talvane::LoggerConfigurator {

class LoggerConfiguratorOutputLoader : public FilteredLogger::ILoggerOutputConfigLoader {
 public:
  ~LoggerConfiguratorOutputLoader() override;
  // The "logger" node of the framework configuration; none when it cannot be loaded
  // (the built-in configuration then stays).
  std::shared_ptr<FilteredLogger::ILoggerOutputConfig> Load() override;
  bool AutogenerateCategories() const override;
  // The node the loaders share.
  static std::shared_ptr<LoggerConfiguratorConfigNode> HeldNode();

 private:
  void OnConfigNodeUpdatedExternally();
  void StopListening();
  std::weak_ptr<LoggerConfiguratorConfigNode> listenedNode_;  // the node token_ belongs to
  int token_ = 0;
};

// The contract the facade fills its logger configurator slot with.
class ILoggerConfiguratorService : public virtual ICoreServiceBase {
 public:
  virtual std::shared_ptr<LoggerConfiguratorConfigNode> LoggerOutputConfig() const = 0;
};

class LoggerConfiguratorService : public ILoggerConfiguratorService, public CoreService {
 public:
  std::shared_ptr<LoggerConfiguratorConfigNode> LoggerOutputConfig() const override {
    return LoggerConfiguratorOutputLoader::HeldNode();
  }
};

}  // namespace Talvane::LoggerConfigurator
