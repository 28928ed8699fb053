#pragma once
// The development tools' command lines: "--name value" pairs after any leading arguments.
#include <exception>
#include <functional>
#include <string>

namespace rampline::tools {

// Hands each pair from argv[first] on to `take`, which answers false for a name it does not
// know and may throw for a value it cannot read. Answers what was wrong ("missing value after
// --x", "unknown option --x", "bad value for --x: v"), or empty when every pair was taken.
inline std::string ReadOptionPairs(
    int argc, char** argv, int first,
    const std::function<bool(const std::string& name, const std::string& value)>& take) {
  for (int i = first; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return "missing value after " + name;
    const std::string value = argv[++i];
    try {
      if (!take(name, value)) return "unknown option " + name;
    } catch (const std::exception&) {
      return "bad value for " + name + ": " + value;
    }
  }
  return {};
}

}  // namespace rampline::tools
