#pragma once
// The last lines of the log, kept for the QA panel's log page: an output on the
// engine's log, which every logger line reaches (the framework's through its engine
// output, the SDK's and the game's plain lines). Each line keeps its level and a
// category read from its prefix: the class of "Class :: message", the module of
// "[CP] message", and otherwise "game".
#include <cstddef>
#include <string>
#include <vector>

#include "engine/EngineLog.h"

namespace rampline::sdk {

struct TesterLogLine {
  engine::LogLevel level = engine::LogLevel::Info;
  std::string category;
  std::string message;
};

class TesterLogRing {
 public:
  static constexpr std::size_t kCapacity = 400;
  // Starts keeping lines (idempotent); from the program's start, so the panel has history.
  static void Install();
  // Oldest first; at least `level`, of `category` unless it is empty.
  static std::vector<TesterLogLine> Lines(engine::LogLevel level, const std::string& category);
  // The categories seen so far, sorted.
  static std::vector<std::string> Categories();
  static std::string CategoryOf(const std::string& message);
};

}  // namespace rampline::sdk
