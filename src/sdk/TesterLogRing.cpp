/*
 * Keeps a bounded history of log lines, each with a category worked out from its text, and hands
 * out filtered copies. Install subscribes one handler that appends to a process-wide ring; Lines
 * and Categories read it. One mutex guards all of the ring's fields, so callers get copies, not
 * references.
 */
#include "sdk/TesterLogRing.h"

#include <deque>
#include <mutex>
#include <set>

namespace rampline::sdk {
namespace {

struct Ring {
  std::mutex mutex;  // lines come from any thread that logs
  std::deque<TesterLogLine> lines;
  std::set<std::string> categories;
  int token = -1;
};

// Never destroyed: lines logged while the process exits still find it.
Ring& TheRing() {
  static Ring* ring = new Ring;
  return *ring;
}

bool IsNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '_';
}

}  // namespace

std::string TesterLogRing::CategoryOf(const std::string& message) {
  if (message.size() > 2 && message[0] == '[') {
    // "[CP] ready" gives "CP". Empty brackets, or more than 23 characters between them, do not
    // count as a prefix.
    const size_t close = message.find(']');
    if (close != std::string::npos && close > 1 && close <= 24) return message.substr(1, close - 1);
  }
  const size_t sep = message.find(" :: ");
  // Everything before the separator must look like a name, so "Not ready :: x" falls through to
  // "game" because of its space.
  if (sep != std::string::npos && sep > 0 && sep <= 64) {
    bool name = true;
    for (size_t i = 0; i < sep && name; ++i) name = IsNameChar(message[i]);
    if (name) {
      // "rampline.sdk.Tovik" and "Tovik" are one category.
      const size_t dot = message.rfind('.', sep);
      return message.substr(dot == std::string::npos ? 0 : dot + 1,
                            sep - (dot == std::string::npos ? 0 : dot + 1));
    }
  }
  return "game";
}

void TesterLogRing::Install() {
  Ring& ring = TheRing();
  // The handler takes this same mutex, which is not recursive, so code holding it must not log.
  std::lock_guard lock(ring.mutex);
  if (ring.token >= 0) return;
  ring.token = engine::EngineLog::Subscribe([](const engine::LogEntry& entry) {
    TesterLogLine line{entry.level, CategoryOf(entry.message), entry.message};
    Ring& r = TheRing();
    std::lock_guard guard(r.mutex);
    // Inserted before the line is moved away, which would empty its category. Categories outlive
    // their lines: one stays listed after its last line has dropped out.
    r.categories.insert(line.category);
    r.lines.push_back(std::move(line));
    while (r.lines.size() > kCapacity) r.lines.pop_front();
  });
}

std::vector<TesterLogLine> TesterLogRing::Lines(engine::LogLevel level,
                                                const std::string& category) {
  Ring& ring = TheRing();
  std::lock_guard lock(ring.mutex);
  std::vector<TesterLogLine> out;
  for (const TesterLogLine& line : ring.lines) {
    // Relies on the levels being numbered in order of severity.
    if (static_cast<int>(line.level) < static_cast<int>(level)) continue;
    if (!category.empty() && line.category != category) continue;
    out.push_back(line);
  }
  return out;
}

std::vector<std::string> TesterLogRing::Categories() {
  Ring& ring = TheRing();
  std::lock_guard lock(ring.mutex);
  return {ring.categories.begin(), ring.categories.end()};
}

}  // namespace rampline::sdk
