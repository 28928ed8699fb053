/*
 * Creates the single process-wide Logger and forwards the static calls to it. The first Instance
 * call builds the logger under a once flag, publishes its pointer, loads its outputs and then
 * registers a handler that passes added loaders on to it; the created flag is set last. The other
 * functions here, except IsCreated, go through Instance and can therefore trigger that creation.
 */
#include "framework/core/Log.h"

#include <atomic>
#include <functional>
#include <mutex>

#include "framework/core/LoggerOutputInitializer.h"

namespace Talvane::FilteredLogger {

namespace {

std::atomic<Logger*> theLogger{nullptr};
std::atomic<bool> created{false};
std::once_flag creation;

}  // namespace

// The logger is published before its sources load, so code that logs while the
// configuration loads reaches the built-in output instead of recursing into creation.
Logger& Log::Instance() {
  if (Logger* logger = theLogger.load(std::memory_order_acquire)) return *logger;
  std::call_once(creation, [] {
    // Never destroyed: destructors of other statics may still log at exit.
    static Logger& logger = *new Logger();
    // The release store pairs with the acquire loads in Instance, so a thread that sees the
    // pointer also sees the constructed Logger. Its outputs may still be loading at that moment.
    theLogger.store(&logger, std::memory_order_release);
    logger.LoadOutputsConfigs();
    LoggerOutputInitializer::SetLoaderAddedHandler(
        [](std::unique_ptr<ILoggerOutputConfigLoader> loader) {
          theLogger.load()->AddLoader(std::move(loader));
        });
    created.store(true);
  });
  return *theLogger.load(std::memory_order_acquire);
}

// Reads the flag without creating the logger, so the answer is also false before first use.
bool Log::IsCreated() { return created.load(); }

bool Log::CanDisplayLog(Severity severity, Loc caller) {
  LogCategories categories;
  return Instance().CanDisplayLog(Logger::DefaultPriority, severity, categories, caller);
}

bool Log::CanDisplayLog(std::uint32_t priority, Severity severity, Loc caller) {
  LogCategories categories;
  return Instance().CanDisplayLog(priority, severity, categories, caller);
}

bool Log::CanDisplayLog(const ILoggerOutputConfig& config, Severity severity, Loc caller) {
  LogCategories categories;
  return Instance().CanDisplayLog(config, Logger::DefaultPriority, severity, categories, caller);
}

bool Log::CanDisplayLog(const ILoggerOutputConfig& config, std::uint32_t priority,
                        Severity severity, Loc caller) {
  LogCategories categories;
  return Instance().CanDisplayLog(config, priority, severity, categories, caller);
}

void Log::AddConfig(const std::shared_ptr<ILoggerOutputConfig>& config) {
  Instance().AddConfig(config);
}
void Log::RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config) {
  Instance().RemoveConfig(config);
}
bool Log::AutogenerateCategories() { return Instance().AutogenerateCategories(); }
void Log::SetAutogenerateCategories(bool value) { Instance().SetAutogenerateCategories(value); }

}  // namespace Talvane::FilteredLogger
