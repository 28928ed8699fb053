/*
 * Turns each logging call into one request to the process-wide Logger. The public overloads,
 * generated by one macro for three severities, only fill in a default priority or a null context
 * and pass on to Write, Build, Format or FormatArray. These four fetch the logger, stop if
 * MayAccept refuses the severity, and otherwise hand over the message with the caller's location.
 * That location is captured at the call site, either by a defaulted last parameter or inside
 * FormatString. Log keeps no state of its own, and LogEvents is a thin layer over it.
 */
#pragma once
// The framework's logging facade. Every framework module writes its diagnostics here
// by severity and priority; the filtered logger decides per output what is written.
// The caller's namespace, type and function name the message's categories.
//
//   Log::Warning("[CP] Queue is empty");
//   Log::InfoFormat("Initialize service of type '{0}'", name);
//   Log::Info([&] { return Describe(request); });   // built only if some output accepts
#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <type_traits>

#include "framework/core/CallerLocation.h"
#include "framework/core/Logger.h"

namespace Talvane::FilteredLogger {

// A format text that also records where the log call was made.
struct FormatString {
  // A template, because a literal would otherwise need two user-defined conversions, to
  // string_view and then to FormatString, and the language allows only one implicitly. The
  // defaulted location is evaluated where that conversion happens, which is the logging call
  // itself. The variadic forms depend on this: a defaulted location cannot usefully follow a
  // parameter pack, so it travels with the format text.
  template <class S>
  requires std::is_convertible_v<const S&, std::string_view> FormatString(
      const S& format,  // NOLINT: implicit so a literal can be passed
      CallerLocation where = CallerLocation::current())
      : text(format), caller(where) {}
  // A view, not a copy: the text must stay alive until the logging call returns.
  std::string_view text;
  CallerLocation caller;
};

class Log {
 public:
  using Loc = CallerLocation;

  // The process-wide logger, created (and its output configurations loaded) on first use.
  static Logger& Instance();
  // False only while the process-wide logger is being set up.
  static bool IsCreated();

// Name is the method name and Sev its severity; Name##Format pastes them into names such as
// InfoFormat. A message can be text, a callable that returns the text, or a format with arguments,
// each with or without priority and context. The requires clauses keep callables apart from plain
// text. For a std::span of const FormatArg the non-template overload wins over the equally good
// variadic one, but another container, such as a vector, matches the variadic form better and is
// treated as one argument, so convert it to a span first.
#define TALVANE_LOG_SEVERITY_FORMS(Name, Sev)                                                      \
  static void Name(std::string_view message, Loc caller = Loc::current()) {                        \
    Write(message, Logger::DefaultPriority, Sev, nullptr, caller);                                 \
  }                                                                                                \
  static void Name(std::string_view message, std::uint32_t priority,                               \
                   Loc caller = Loc::current()) {                                                  \
    Write(message, priority, Sev, nullptr, caller);                                                \
  }                                                                                                \
  static void Name(std::string_view message, std::uint32_t priority, const LogContext& context,    \
                   Loc caller = Loc::current()) {                                                  \
    Write(message, priority, Sev, &context, caller);                                               \
  }                                                                                                \
  static void Name(std::string_view message, const LogContext& context,                            \
                   Loc caller = Loc::current()) {                                                  \
    Write(message, Logger::DefaultPriority, Sev, &context, caller);                                \
  }                                                                                                \
  template <class F>                                                                               \
  requires std::is_invocable_r_v<std::string, F&>                                                  \
  static void Name(F&& builder, Loc caller = Loc::current()) {                                     \
    Build(builder, Logger::DefaultPriority, Sev, nullptr, caller);                                 \
  }                                                                                                \
  template <class F>                                                                               \
  requires std::is_invocable_r_v<std::string, F&>                                                  \
  static void Name(F&& builder, std::uint32_t priority, Loc caller = Loc::current()) {             \
    Build(builder, priority, Sev, nullptr, caller);                                                \
  }                                                                                                \
  template <class F>                                                                               \
  requires std::is_invocable_r_v<std::string, F&>                                                  \
  static void Name(F&& builder, std::uint32_t priority, const LogContext& context,                 \
                   Loc caller = Loc::current()) {                                                  \
    Build(builder, priority, Sev, &context, caller);                                               \
  }                                                                                                \
  template <class F>                                                                               \
  requires std::is_invocable_r_v<std::string, F&>                                                  \
  static void Name(F&& builder, const LogContext& context, Loc caller = Loc::current()) {          \
    Build(builder, Logger::DefaultPriority, Sev, &context, caller);                                \
  }                                                                                                \
  template <class... Args>                                                                         \
  static void Name##Format(FormatString format, const Args&... args) {                             \
    Format(Logger::DefaultPriority, Sev, nullptr, format, args...);                                \
  }                                                                                                \
  template <class... Args>                                                                         \
  static void Name##Format(std::uint32_t priority, FormatString format, const Args&... args) {     \
    Format(priority, Sev, nullptr, format, args...);                                               \
  }                                                                                                \
  template <class... Args>                                                                         \
  static void Name##Format(std::uint32_t priority, const LogContext& context, FormatString format, \
                           const Args&... args) {                                                  \
    Format(priority, Sev, &context, format, args...);                                              \
  }                                                                                                \
  template <class... Args>                                                                         \
  static void Name##Format(const LogContext& context, FormatString format, const Args&... args) {  \
    Format(Logger::DefaultPriority, Sev, &context, format, args...);                               \
  }                                                                                                \
  static void Name##Format(const LogContext& context, FormatString format,                         \
                           std::span<const FormatArg> parameters) {                                \
    FormatArray(Logger::DefaultPriority, Sev, &context, format, parameters);                       \
  }                                                                                                \
  static void Name##Format(FormatString format, std::span<const FormatArg> parameters) {           \
    FormatArray(Logger::DefaultPriority, Sev, nullptr, format, parameters);                        \
  }                                                                                                \
  static void Name##Format(std::uint32_t priority, FormatString format,                            \
                           std::span<const FormatArg> parameters) {                                \
    FormatArray(priority, Sev, nullptr, format, parameters);                                       \
  }                                                                                                \
  static void Name##Format(std::uint32_t priority, const LogContext& context, FormatString format, \
                           std::span<const FormatArg> parameters) {                                \
    FormatArray(priority, Sev, &context, format, parameters);                                      \
  }

  // Each of these lines yields sixteen overloads, eight under the plain name and eight with the
  // Format suffix. The macro is undefined afterwards so that it does not leak into files that
  // include this header.
  TALVANE_LOG_SEVERITY_FORMS(Info, Severity::Info)
  TALVANE_LOG_SEVERITY_FORMS(Warning, Severity::Warning)
  TALVANE_LOG_SEVERITY_FORMS(Error, Severity::Error)
#undef TALVANE_LOG_SEVERITY_FORMS

  // Consult the default configuration, or the one made from `config` (none found
  // counts as accepting). Only categories generated from the caller can apply.
  static bool CanDisplayLog(Severity severity, Loc caller = Loc::current());
  static bool CanDisplayLog(std::uint32_t priority, Severity severity, Loc caller = Loc::current());
  // The configuration comes first here, ahead of priority and severity. As in the other overloads,
  // the location is defaulted last so that it names the code asking.
  static bool CanDisplayLog(const ILoggerOutputConfig& config, Severity severity,
                            Loc caller = Loc::current());
  static bool CanDisplayLog(const ILoggerOutputConfig& config, std::uint32_t priority,
                            Severity severity, Loc caller = Loc::current());

  // This and the three functions below act on the shared logger, so they affect the whole process
  // and create the logger if nothing has used it yet.
  static void AddConfig(const std::shared_ptr<ILoggerOutputConfig>& config);
  static void RemoveConfig(const std::shared_ptr<ILoggerOutputConfig>& config);
  static bool AutogenerateCategories();
  static void SetAutogenerateCategories(bool value);

 private:
  // MayAccept sees the severity alone, so passing it does not mean the message is written;
  // priority, context and caller are only handed over in the Log call. A null context means the
  // caller supplied none.
  static void Write(std::string_view message, std::uint32_t priority, Severity severity,
                    const LogContext* context, const Loc& caller) {
    Logger& logger = Instance();
    if (!logger.MayAccept(severity)) return;
    logger.Log(message, priority, severity, context, caller);
  }

  // Does not run the builder itself: it is wrapped only after the severity check, so a refused
  // severity never pays for building the text. The plain and format overloads cannot save that
  // cost, because their arguments are evaluated before the call. The builder is taken by reference
  // and stays in the caller's hands.
  template <class F>
  static void Build(F& builder, std::uint32_t priority, Severity severity,
                    const LogContext* context, const Loc& caller) {
    Logger& logger = Instance();
    if (!logger.MayAccept(severity)) return;
    logger.Log(MessageBuilder(builder), priority, severity, context, caller);
  }

  // The one-to-three argument forms pack references only; longer lists use a stack array.
  template <class... Args>
  static void Format(std::uint32_t priority, Severity severity, const LogContext* context,
                     const FormatString& format, const Args&... args) {
    Logger& logger = Instance();
    // Comes before any packing, so a refused severity costs no FormatArg construction.
    if (!logger.MayAccept(severity)) return;
    MessageArgs messageArgs;
    messageArgs.format = format.text;
    constexpr std::size_t count = sizeof...(Args);
    if constexpr (count >= 1 && count <= 3) {
      // Always three slots, so the assignments below need no case for each count. With two
      // arguments, packed[2] is a default FormatArg and argsCount is 2, which tells the logger how
      // many slots count.
      std::array<FormatArg, 3> packed{FormatArg(args)...};
      messageArgs.arg1 = packed[0];
      messageArgs.arg2 = packed[1];
      messageArgs.arg3 = packed[2];
      messageArgs.argsCount = static_cast<std::int16_t>(count);
      logger.LogFormat(messageArgs, priority, severity, context, format.caller);
    } else if constexpr (count > 3) {
      // With four arguments this is an array of four that parameters merely views. LogFormat is
      // therefore called inside this block; moving the call below the branches would leave the
      // view pointing at a destroyed array.
      std::array<FormatArg, count> packed{FormatArg(args)...};
      messageArgs.parameters = packed;
      // A marker in place of a count, telling the logger to read parameters instead of arg1 to
      // arg3.
      messageArgs.argsCount = MessageArgs::kParametersArray;
      logger.LogFormat(messageArgs, priority, severity, context, format.caller);
    } else {
      // Without arguments, messageArgs keeps its default argsCount and slots, and only the format
      // text is set.
      logger.LogFormat(messageArgs, priority, severity, context, format.caller);
    }
  }

  // The counterpart of Format for arguments the caller has already packed. Nothing is copied here,
  // so the caller's array must live until the call returns. The marker is set whatever the length,
  // so even one element, or none, goes through parameters and not through the single slots.
  static void FormatArray(std::uint32_t priority, Severity severity, const LogContext* context,
                          const FormatString& format, std::span<const FormatArg> parameters) {
    Logger& logger = Instance();
    if (!logger.MayAccept(severity)) return;
    MessageArgs messageArgs;
    messageArgs.format = format.text;
    messageArgs.parameters = parameters;
    messageArgs.argsCount = MessageArgs::kParametersArray;
    logger.LogFormat(messageArgs, priority, severity, context, format.caller);
  }
};

// Plain-text forwards with priority 0, for code that hands the logger around as events.
class LogEvents {
 public:
  // The location is captured here and passed on explicitly. Were it left to the default of
  // Log::Info, the message would get its categories from LogEvents and not from the code that
  // logs. The same holds for the two methods below.
  static void Info(std::string_view text, Log::Loc caller = Log::Loc::current()) {
    Log::Info(text, caller);
  }
  static void Warning(std::string_view text, Log::Loc caller = Log::Loc::current()) {
    Log::Warning(text, caller);
  }
  static void Error(std::string_view text, Log::Loc caller = Log::Loc::current()) {
    Log::Error(text, caller);
  }
};

}  // namespace Talvane::FilteredLogger

namespace Talvane {
using FilteredLogger::Log;
using FilteredLogger::LogContext;
using FilteredLogger::LogEvents;
using FilteredLogger::Severity;
}  // namespace Talvane
