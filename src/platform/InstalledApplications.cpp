#include "platform/InstalledApplications.h"

#include <algorithm>
#include <mutex>

namespace rampline::platform {
namespace {

struct State {
  std::mutex mutex;
  std::vector<std::string> installed;
  std::function<bool(const std::string&)> query;
};

State& Installed() {
  static State state;
  return state;
}

}  // namespace

bool HasLaunchIntentForPackage(const std::string& packageName) {
  std::function<bool(const std::string&)> query;
  {
    State& state = Installed();
    std::lock_guard lock(state.mutex);
    if (!state.query) {
      return std::find(state.installed.begin(), state.installed.end(), packageName) !=
             state.installed.end();
    }
    query = state.query;
  }
  // Called without the lock: a test's query may itself change the list.
  return query(packageName);
}

void SetInstalledApplications(std::vector<std::string> packageNames) {
  State& state = Installed();
  std::lock_guard lock(state.mutex);
  state.installed = std::move(packageNames);
}

void SetInstalledApplicationsQuery(std::function<bool(const std::string&)> query) {
  State& state = Installed();
  std::lock_guard lock(state.mutex);
  state.query = std::move(query);
}

}  // namespace rampline::platform
