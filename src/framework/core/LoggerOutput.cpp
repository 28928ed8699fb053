#include "framework/core/LoggerOutput.h"

#include <cstdio>
#include <string>

#include "engine/EngineLog.h"
#include "framework/core/ReflectionUtility.h"

namespace Talvane::FilteredLogger::Output {

using rampline::engine::EngineLog;
using rampline::engine::LogLevel;

namespace {

// The logger's own filter has chosen the line, so the engine's lowest echoed level, which
// is for the engine's plain lines, does not drop it again.
void WriteToEngine(std::string_view message, Severity severity, std::string_view context = {}) {
  switch (severity) {
    case Severity::Error:
      EngineLog::WriteFiltered(LogLevel::Error, message, context);
      break;
    case Severity::Warning:
      EngineLog::WriteFiltered(LogLevel::Warning, message, context);
      break;
    case Severity::Info:
      EngineLog::WriteFiltered(LogLevel::Info, message, context);
      break;
    default:
      break;
  }
}

}  // namespace

void EngineOutput::CoreLogUsingNSLog(std::string_view) {}

// The engine's log links an entry to its object by name.
void EngineOutput::Log(std::string_view message, std::uint32_t, Severity severity,
                       const LogContext& context) {
  WriteToEngine(message, severity, context.name);
  CoreLogUsingNSLog(message);
}

void EngineOutput::Log(std::string_view message, std::uint32_t, Severity severity) {
  WriteToEngine(message, severity);
  CoreLogUsingNSLog(message);
}

void ConsoleOutput::Log(std::string_view message, std::uint32_t priority, Severity severity,
                        const LogContext&) {
  Log(message, priority, severity);
}

void ConsoleOutput::Log(std::string_view message, std::uint32_t, Severity severity) {
  if (severity != Severity::Info && severity != Severity::Warning && severity != Severity::Error) {
    return;
  }
  // One write per line, so lines from several threads do not interleave.
  std::string line;
  line.reserve(message.size() + 1);
  line.append(message);
  line += '\n';
  // The length is passed explicitly, so null characters inside the message are written too. There
  // is no flush, so the moment the line appears depends on the buffering of stdout.
  std::fwrite(line.data(), 1, line.size(), stdout);
}

void RegisterOutputTypes() {
  // The interface goes in before the two classes that name it as their base.
  ReflectionUtility::Register<ILoggerOutput>();
  ReflectionUtility::Register<EngineOutput, ILoggerOutput>({"FilteredLogger.Output.EngineOutput"});
  ReflectionUtility::Register<ConsoleOutput, ILoggerOutput>(
      {"FilteredLogger.Output.ConsoleOutput"});
}

}  // namespace Talvane::FilteredLogger::Output
