/*
 * Measures the time between a start and an end call given the same key, and logs it in seconds and
 * in frames. Start times sit in one mutex-guarded map shared by all threads; the end call takes
 * its entry out, so the key can then be started anew.
 */
#include "framework/core/Performance.h"

#include <chrono>
#include <map>
#include <mutex>
#include <string>

#include "framework/core/Log.h"

namespace Talvane::Utility {

namespace {

using Clock = std::chrono::steady_clock;

struct Registered {
  std::mutex mutex;
  std::map<std::string, Clock::time_point, std::less<>> executions;
};
Registered& RegisteredExecutions() {
  static Registered registered;
  return registered;
}

}  // namespace

void Performance::StartExecution(std::string_view key) {
  Registered& registered = RegisteredExecutions();
  {
    std::lock_guard lock(registered.mutex);
    // A second start for a running key keeps the first start time. The log call sits outside the
    // lock's scope, so nothing is logged under the mutex.
    if (!registered.executions.count(key)) {
      registered.executions.emplace(std::string(key), Clock::now());
      return;
    }
  }
  Log::InfoFormat("The key {0} already is measured. ignoring", key);
}

void Performance::EndExecution(std::string_view key) {
  Registered& registered = RegisteredExecutions();
  Clock::time_point start;
  {
    std::lock_guard lock(registered.mutex);
    auto it = registered.executions.find(key);
    if (it == registered.executions.end()) {
      // The clock's epoch stands for "no entry", which lets the check and its log call run after
      // the lock is gone.
      start = {};
    } else {
      start = it->second;
      registered.executions.erase(it);
    }
  }
  if (start == Clock::time_point{}) {
    Log::InfoFormat("The key {0} already not being currently measured. ignoring", key);
    return;
  }
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  // Half a second comes out as about 30 frames.
  double frames = seconds / static_cast<double>(0.016666668f);
  Log::InfoFormat("Execution of {0} ended. Measured time: {1}. Approx: {2} 60FPS frames", key,
                  seconds, frames);
}

}  // namespace Talvane::Utility
