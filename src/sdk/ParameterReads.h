#pragma once
// Which configuration keys the SDK and the game looked up this run, with the value they
// got and where it came from ("remote", "local", or "default" when neither had one and
// the reader used its own default). Recorded for --dump-state and the QA panel. A key is
// written down at its first read and again only after the answers may have changed
// (a fetch result, a new local list, the SDK made or gone): the generation below
// tells readers that keep answers when to ask afresh.
#include <cstddef>
#include <cstdint>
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
  // Forgets every record; answers kept by readers are asked afresh, so recorded again.
  static void Clear();

  // Moves on whenever a configuration answer may have changed.
  static std::uint64_t Generation();
  static void AnswersChanged();
  // How many times an answer was written down this run (Note calls).
  static std::size_t Recordings();
};

}  // namespace rampline::sdk
