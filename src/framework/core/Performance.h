#pragma once
// A named stopwatch that reports measured spans as log lines.
#include <string_view>

namespace Talvane::Utility {

class Performance {
 public:
  static void StartExecution(std::string_view key);
  static void EndExecution(std::string_view key);
};

}  // namespace Talvane::Utility
