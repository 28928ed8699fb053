/*
 * Sends each log line through one path, which counts warnings and errors, decides on the stderr
 * echo, then hands an entry to the subscribers. The public writers differ only in the echo and
 * exception flags they pass in. Counters and echo settings are process-wide atomics, while the
 * subscriber list sits behind a mutex and is replaced whole on each change.
 */
#include "engine/EngineLog.h"

#include <atomic>
#include <cstdio>
#include <memory>

namespace rampline::engine {
namespace {

struct Subscribers {
  std::mutex mutex;
  int nextToken = 1;
  // Copy-on-write list, so a listener may subscribe or unsubscribe while called.
  std::shared_ptr<const std::vector<std::pair<int, EngineLog::Listener>>> list =
      std::make_shared<std::vector<std::pair<int, EngineLog::Listener>>>();
};

// Built on first use, so code that logs during static initialization still finds a constructed
// mutex and list.
Subscribers& State() {
  static Subscribers state;
  return state;
}

std::atomic<bool> gEchoInfo{true};
// The lowest level echoed to stderr, as the enum's value; one past Error echoes none.
constexpr int kEchoNone = static_cast<int>(LogLevel::Error) + 1;
std::atomic<int> gLowestEchoed{static_cast<int>(LogLevel::Info)};
std::atomic<int> gErrors{0};
std::atomic<int> gWarnings{0};

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "";
    case LogLevel::Warning: return "warning: ";
    case LogLevel::Error: return "error: ";
  }
  return "";
}

}  // namespace

void EngineLog::Write(LogLevel level, std::string_view message) { Write(level, message, {}); }

// The threshold compares enum values: with Warning (1) as the lowest, Info (0) stays silent and
// Error (2) prints; with kEchoNone (3) even Error fails the test.
void EngineLog::Write(LogLevel level, std::string_view message, std::string_view context) {
  Emit(level, message, context,
       static_cast<int>(level) >= gLowestEchoed.load(std::memory_order_relaxed));
}

void EngineLog::Exception(std::string_view message) {
  Emit(LogLevel::Error, message, {},
       static_cast<int>(LogLevel::Error) >= gLowestEchoed.load(std::memory_order_relaxed), true);
}

void EngineLog::WriteFiltered(LogLevel level, std::string_view message, std::string_view context) {
  Emit(level, message, context, true);
}

void EngineLog::Emit(LogLevel level, std::string_view message, std::string_view context,
                     bool echo, bool exception) {
  // Counted before any echo decision, so lines kept off stderr still show in the totals.
  if (level == LogLevel::Error) gErrors.fetch_add(1, std::memory_order_relaxed);
  if (level == LogLevel::Warning) gWarnings.fetch_add(1, std::memory_order_relaxed);
  // Quiet mode overrides the caller's flag, which is how it also holds for WriteFiltered.
  if (level == LogLevel::Info && !gEchoInfo.load(std::memory_order_relaxed)) echo = false;
  if (echo) {
    if (context.empty()) {
      // The explicit length is needed because a string_view need not end in a null character.
      std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(message.size()),
                   message.data());
    } else {
      std::fprintf(stderr, "%s%.*s (%.*s)\n", Prefix(level), static_cast<int>(message.size()),
                   message.data(), static_cast<int>(context.size()), context.data());
    }
  }
  std::shared_ptr<const std::vector<std::pair<int, Listener>>> snapshot;
  {
    // The lock covers only the pointer copy. Listeners run after its release, so they can call
    // Subscribe or Unsubscribe without deadlock; one removed meanwhile may still get this line.
    std::lock_guard lock(State().mutex);
    snapshot = State().list;
  }
  if (snapshot->empty()) return;
  LogEntry entry{level, std::string(message), std::string(context), exception};
  for (const auto& [token, listener] : *snapshot) listener(entry);
}

int EngineLog::Subscribe(Listener listener) {
  std::lock_guard lock(State().mutex);
  auto copy = std::make_shared<std::vector<std::pair<int, Listener>>>(*State().list);
  int token = State().nextToken++;
  copy->emplace_back(token, std::move(listener));
  State().list = std::move(copy);
  return token;
}

void EngineLog::Unsubscribe(int token) {
  std::lock_guard lock(State().mutex);
  auto copy = std::make_shared<std::vector<std::pair<int, Listener>>>(*State().list);
  // An unknown token removes nothing.
  std::erase_if(*copy, [token](const auto& entry) { return entry.first == token; });
  State().list = std::move(copy);
}

void EngineLog::SetEchoInfo(bool echo) { gEchoInfo.store(echo); }
void EngineLog::SetLowestEchoed(std::optional<LogLevel> level) {
  gLowestEchoed.store(level ? static_cast<int>(*level) : kEchoNone);
}
int EngineLog::ErrorCount() { return gErrors.load(); }
int EngineLog::WarningCount() { return gWarnings.load(); }
void EngineLog::ResetCounts() {
  gErrors.store(0);
  gWarnings.store(0);
}

}  // namespace rampline::engine
