#pragma once
// The development tools' command lines: "--name value" pairs after any leading arguments.
#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <string_view>

namespace rampline::tools {

// Whether any argument asks for the usage ("--help" or "-h"), which a tool answers on
// standard output with exit status 0 before it reads anything else.
inline bool AsksForHelp(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") return true;
  }
  return false;
}

// Hands each pair from argv[first] on to `take`, which answers false for a name it does not
// know and may throw for a value it cannot read. Answers what was wrong ("missing value after
// --x", "unknown option --x", "bad value for --x: v"), or empty when every pair was taken.
inline std::string ReadOptionPairs(
    int argc, char** argv, int first,
    const std::function<bool(const std::string& name, const std::string& value)>& take) {
  for (int i = first; i < argc; ++i) {
    const std::string name = argv[i];
    if (name.rfind("--", 0) != 0) return "unexpected argument " + name;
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
