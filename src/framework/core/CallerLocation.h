#pragma once
// Where a log call was made. The standard library's source location where the compiler
// provides it (its function name carries namespace and type, which name the logger's
// categories); otherwise a stand-in on the compiler's builtins that knows the bare
// function name only, so category rules match less precisely there.
#if __has_include(<source_location>)
#include <source_location>
#endif

namespace Talvane::FilteredLogger {

#if defined(__cpp_lib_source_location)
using CallerLocation = std::source_location;
#else
class CallerLocation {
 public:
  static constexpr CallerLocation current(const char* function = __builtin_FUNCTION(),
                                          const char* file = __builtin_FILE(),
                                          unsigned line = __builtin_LINE()) noexcept {
    CallerLocation location;
    location.function_ = function;
    location.file_ = file;
    location.line_ = line;
    return location;
  }
  constexpr const char* function_name() const noexcept { return function_; }
  constexpr const char* file_name() const noexcept { return file_; }
  constexpr unsigned line() const noexcept { return line_; }

 private:
  const char* function_ = "";
  const char* file_ = "";
  unsigned line_ = 0;
};
#endif

}  // namespace Talvane::FilteredLogger
