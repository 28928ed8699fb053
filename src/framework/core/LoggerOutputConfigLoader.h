#pragma once
// A source of one output configuration, found by the logger when it starts; it can
// later swap its configuration through LoggerOutputConfigChangedFrom(new, old).
#include <memory>

#include "framework/core/Event.h"
#include "framework/core/LoggerOutputConfig.h"

namespace Talvane::FilteredLogger {

class ILoggerOutputConfigLoader {
 public:
  virtual ~ILoggerOutputConfigLoader() = default;
  virtual std::shared_ptr<ILoggerOutputConfig> Load() = 0;
  virtual bool AutogenerateCategories() const = 0;

  Event<const std::shared_ptr<ILoggerOutputConfig>&, const std::shared_ptr<ILoggerOutputConfig>&>
      LoggerOutputConfigChangedFrom;
};

}  // namespace Talvane::FilteredLogger
