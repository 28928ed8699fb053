#pragma once
// Which configuration keys the SDK and the game looked up this run, with the value they
// got and where it came from ("remote", "local", or "default" when neither had one and
// the reader used its own default). Recorded for --dump-state; a key already recorded
// with the same answer costs one look-up and no allocation.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace rampline::sdk {

struct ParameterRead {
  std::string key;
  std::string value;
  std::string origin;
};

class ParameterReads {
 public:
  static void Note(std::string_view key, std::string_view value, std::string_view origin);
  // Sorted by key.
  static std::vector<ParameterRead> All();
  static void Clear();
};

}  // namespace rampline::sdk
