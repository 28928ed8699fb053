#pragma once
// The process-wide filtered logger behind the Log facade: an ordered list of output
// configurations, each an output with a severity mask and category rules. A message
// visits every output whose filter accepts it; its text is made only for those.
//
// Log calls come from any thread. The list is an immutable snapshot that writers
// (configuration changes, on the main thread) replace as a whole, so a log call on a
// worker thread never sees a list that is being changed. A log call only copies the
// snapshot pointer under a short lock; a call that no output can accept (by severity)
// does not even do that.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/CallerLocation.h"
#include "framework/core/CategoryConfig.h"
#include "framework/core/LoggerOutput.h"
#include "framework/core/LoggerOutputConfig.h"
#include "framework/core/MessageArgs.h"
#include "framework/core/MessageBuilder.h"
#include "framework/core/Severity.h"

namespace Talvane {
class TypeInfo;
}

namespace Talvane::FilteredLogger {

class LoggerOutputInitializer;
class ILoggerOutputConfigLoader;

// The categories of one log call: absent until given or generated from the caller.
using LogCategories = std::optional<std::vector<std::string>>;

class Logger {
 public:
  static constexpr std::uint32_t DefaultPriority = 0;

  struct OutputConfiguration {
    std::shared_ptr<ILoggerOutputConfig> config;  // compared by identity
    std::shared_ptr<ILoggerOutput> output;
    std::vector<CategoryConfig> sortedCategories;  // deepest first, no duplicates
    // Copied from the config when prepared, so filtering never reads a config that
    // the main thread may be patching.
    Severity typeFilter = kAcceptAllMask;
    bool disableBuiltInOutput = false;
    const TypeInfo* outputProviderType = nullptr;
  };

  // Prepares the built-in configuration (everything to the engine's log).
  Logger();
  ~Logger();
  Logger(const Logger&) = delete;
  Logger& operator=(const Logger&) = delete;

  // Finds and loads the output configuration sources (the registered loaders, or the
  // given ones).
  void LoadOutputsConfigs();
  void LoadOutputsConfigs(std::vector<std::unique_ptr<ILoggerOutputConfigLoader>> loaders);
  // A source that becomes known later loads at once.
  void AddLoader(std::unique_ptr<ILoggerOutputConfigLoader> loader);

  void Log(std::string_view message, std::uint32_t priority, Severity severity,
           const LogContext* context = nullptr, CallerLocation caller = CallerLocation::current());
  void Log(MessageBuilder builder, std::uint32_t priority, Severity severity,
           const LogContext* context = nullptr, CallerLocation caller = CallerLocation::current());
  void LogFormat(const MessageArgs& args, std::uint32_t priority, Severity severity,
                 const LogContext* context = nullptr,
                 CallerLocation caller = CallerLocation::current());

  // Whether the default configuration (or the one made from `config`; none found
  // counts as accepting) lets the message through.
  bool CanDisplayLog(std::uint32_t priority, Severity severity, LogCategories& categories,
                     CallerLocation caller = CallerLocation::current());
  bool CanDisplayLog(const ILoggerOutputConfig& config, std::uint32_t priority, Severity severity,
                     LogCategories& categories, CallerLocation caller = CallerLocation::current());

  // A cheap first check: false when no output could accept this severity at all.
  bool MayAccept(Severity severity) const {
    return Any(severity & static_cast<Severity>(unionMask_.load(std::memory_order_relaxed)));
  }

  void AddConfig(const std::shared_ptr<ILoggerOutputConfig>& config);
  void RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config);

  bool AutogenerateCategories() const { return autogenerate_.load(std::memory_order_relaxed); }
  void SetAutogenerateCategories(bool value) { autogenerate_.store(value); }

  // Read-only views for tools and tests.
  std::vector<std::shared_ptr<const OutputConfiguration>> OutputConfigurations() const;
  std::shared_ptr<const OutputConfiguration> DefaultOutputConfiguration() const;
  std::shared_ptr<const OutputConfiguration> BuiltInOutputConfiguration() const { return builtIn_; }

  // The dotted categories of a caller: "A.B.C.D" gives A, A.B, A.B.C and A.B.C.D.
  static std::vector<std::string> CategoriesOf(std::string_view dottedName);

 private:
  struct Snapshot {
    std::vector<std::shared_ptr<const OutputConfiguration>> list;
    std::shared_ptr<const OutputConfiguration> defaultConfiguration;  // null until a change
  };

  bool Accepts(const OutputConfiguration* configuration, std::uint32_t priority, Severity severity,
               LogCategories& categories, bool& generated, const CallerLocation& caller) const;
  template <class Produce>
  void Dispatch(Produce&& produce, std::uint32_t priority, Severity severity,
                const LogContext* context, const CallerLocation& caller);

  // Writers hold writeMutex_. ProcessConfig answers null when nothing is to be added.
  std::shared_ptr<const OutputConfiguration> ProcessConfig(
      const std::shared_ptr<ILoggerOutputConfig>& config,
      const std::vector<std::shared_ptr<const OutputConfiguration>>& list);
  void Publish(std::vector<std::shared_ptr<const OutputConfiguration>> list, bool recomputeDefault);

  std::shared_ptr<const Snapshot> LoadSnapshot() const;
  void StoreSnapshot(std::shared_ptr<const Snapshot> snapshot);

  // Guards only the pointer copy. (std::atomic<std::shared_ptr> would do, but this
  // compiler's library releases its internal lock too weakly after a read.)
  mutable std::mutex snapshotMutex_;
  std::shared_ptr<const Snapshot> snapshot_;
  std::atomic<std::int32_t> unionMask_{0};
  std::atomic<bool> autogenerate_{false};
  std::shared_ptr<const OutputConfiguration> builtIn_;
  std::recursive_mutex writeMutex_;
  std::unique_ptr<LoggerOutputInitializer> initializer_;
};

}  // namespace Talvane::FilteredLogger
