#pragma once
// Every engine log line written while it lives, for tests that look for a line. Lines
// may come from other threads (transfers, native callbacks), so the list has a lock.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "engine/EngineLog.h"

namespace rampline::testing {

class LogCapture {
 public:
  LogCapture() {
    token_ = engine::EngineLog::Subscribe(
        [this](const engine::LogEntry& entry) {
          std::lock_guard lock(mutex_);
          lines_.push_back(entry.message);
        });
  }
  ~LogCapture() { engine::EngineLog::Unsubscribe(token_); }
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  // How many lines contain `fragment`.
  int Count(std::string_view fragment) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const auto& line : lines_) n += line.find(fragment) != std::string::npos;
    return n;
  }
  std::vector<std::string> lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  // Every line, one a row: for a failure message.
  std::string All() const {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const auto& line : lines_) out += line + "\n";
    return out;
  }

 private:
  int token_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::string> lines_;
};

}  // namespace rampline::testing
