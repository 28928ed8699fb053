#pragma once
// Log severities as flags; masks are tested with a bitwise AND.
#include <array>
#include <cstdint>

namespace Talvane::FilteredLogger {

enum class Severity : std::int32_t { None = 0, Info = 1, Warning = 2, Error = 4, All = 7 };

// The accept-everything mask of the configuration classes: all bits but the sign.
inline constexpr Severity kAcceptAllMask = static_cast<Severity>(2147483647);

constexpr Severity operator|(Severity a, Severity b) {
  return static_cast<Severity>(static_cast<std::int32_t>(a) | static_cast<std::int32_t>(b));
}
constexpr Severity operator&(Severity a, Severity b) {
  return static_cast<Severity>(static_cast<std::int32_t>(a) & static_cast<std::int32_t>(b));
}
constexpr bool Any(Severity mask) { return static_cast<std::int32_t>(mask) != 0; }

constexpr Severity EvaluateSeverityFilter(bool logInfo, bool logWarning, bool logError) {
  Severity mask = Severity::None;
  if (logInfo) mask = mask | Severity::Info;
  if (logWarning) mask = mask | Severity::Warning;
  if (logError) mask = mask | Severity::Error;
  return mask;
}
constexpr Severity EvaluateSeverityFilter(const std::array<bool, 3>& flags) {
  return EvaluateSeverityFilter(flags[0], flags[1], flags[2]);
}

}  // namespace Talvane::FilteredLogger
