#pragma once
// The logger's sinks: an output writes accepted messages somewhere. Outputs are called
// from whichever thread logs, so they must be safe to call concurrently.
#include <cstdint>
#include <string_view>

#include "framework/core/Severity.h"

namespace Talvane::FilteredLogger {

// The object a message is about (a scene object the engine's log can link to).
struct LogContext {
  std::string_view name;
  const void* object = nullptr;
};

class ILoggerOutput {
 public:
  virtual ~ILoggerOutput() = default;
  virtual void Log(std::string_view message, std::uint32_t priority, Severity severity,
                   const LogContext& context) = 0;
  virtual void Log(std::string_view message, std::uint32_t priority, Severity severity) = 0;
};

}  // namespace Talvane::FilteredLogger

namespace Talvane::FilteredLogger::Output {

// Writes to the engine's log, on the channel of the severity (exactly 4, 2 or 1).
class EngineOutput : public ILoggerOutput {
 public:
  void Log(std::string_view message, std::uint32_t priority, Severity severity,
           const LogContext& context) override;
  void Log(std::string_view message, std::uint32_t priority, Severity severity) override;
  // The operating system's native log; nothing to do on this platform.
  static void CoreLogUsingNSLog(std::string_view message);
};

// Writes the message and a line break to standard output for severities 1, 2 and 4.
class ConsoleOutput : public ILoggerOutput {
 public:
  void Log(std::string_view message, std::uint32_t priority, Severity severity,
           const LogContext& context) override;
  void Log(std::string_view message, std::uint32_t priority, Severity severity) override;
};

// Registers the outputs with the type registry (called by the logger on creation).
void RegisterOutputTypes();

}  // namespace Talvane::FilteredLogger::Output
