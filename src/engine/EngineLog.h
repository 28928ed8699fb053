#pragma once
// The engine's log: plain lines with a severity, printed to stderr and handed to
// every subscriber (the framework's engine output, tests, the crash recorder).
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rampline::engine {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string message;
  std::string context;  // the object the entry is about, by name; empty for none
  bool exception = false;  // an Error that reports an exception (its text is the trace)
};

class EngineLog {
 public:
  using Listener = std::function<void(const LogEntry&)>;

  static void Info(std::string_view message) { Write(LogLevel::Info, message); }
  static void Warning(std::string_view message) { Write(LogLevel::Warning, message); }
  static void Error(std::string_view message) { Write(LogLevel::Error, message); }
  // An Error line that reports an exception; crash reporting collects these.
  static void Exception(std::string_view message);
  static void Write(LogLevel level, std::string_view message);
  // The same, linked to the object named `context` (shown after the message).
  static void Write(LogLevel level, std::string_view message, std::string_view context);

  // Subscribers are called on the thread that logs; keep them short.
  static int Subscribe(Listener listener);
  static void Unsubscribe(int token);

  // A line that its writer's own filter has already let through (the framework logger's
  // output): echoed to stderr whatever the lowest echoed level, except in quiet mode.
  static void WriteFiltered(LogLevel level, std::string_view message, std::string_view context);

  // Quiet mode drops Info lines from stderr (they still reach subscribers).
  static void SetEchoInfo(bool echo);
  // The lowest level written to stderr (nullopt: none); subscribers still get every line.
  static void SetLowestEchoed(std::optional<LogLevel> level);
  // Counts of lines written since start or the last ResetCounts (tests, autoplay).
  static int ErrorCount();
  static int WarningCount();
  static void ResetCounts();

 private:
  static void Emit(LogLevel level, std::string_view message, std::string_view context, bool echo,
                   bool exception = false);
};

}  // namespace rampline::engine
