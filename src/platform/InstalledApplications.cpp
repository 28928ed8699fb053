#include "platform/InstalledApplications.h"

#include <algorithm>
#include <mutex>

#include "platform/StandinSettings.h"

namespace rampline::platform {
namespace {
std::mutex lock;
std::vector<std::string>& Installed() {
  static std::vector<std::string> installed;
  return installed;
}
}  // namespace

bool HasLaunchIntent(std::string_view packageName) {
  {
    std::lock_guard guard(lock);
    const auto& installed = Installed();
    if (std::find(installed.begin(), installed.end(), packageName) != installed.end()) return true;
  }
  // The stand-in settings: "device": {"installedApps": ["com.example.app", ...]}.
  const nlohmann::json device = StandinSettings::Section("device");
  // The settings add to the list set from code and are read afresh on each call, so an empty list
  // does not hide packages named there.
  const auto apps = device.find("installedApps");
  if (apps == device.end()) return false;
  if (!apps->is_array()) {
    ReportWrongSettingType("installedApps", "an array");
    return false;
  }
  for (const auto& app : *apps) {
    if (app.is_string() && app.get<std::string>() == packageName) return true;
  }
  return false;
}

void SetInstalledApplications(std::vector<std::string> packageNames) {
  std::lock_guard guard(lock);
  Installed() = std::move(packageNames);
}

namespace {
std::function<bool(const std::string&)>& Query() {
  static std::function<bool(const std::string&)> query;
  return query;
}
}  // namespace

bool HasLaunchIntentForPackage(const std::string& packageName) {
  std::function<bool(const std::string&)> query;
  {
    std::lock_guard guard(lock);
    // Copied because HasLaunchIntent takes the same non-recursive mutex; calling it from inside
    // this block would deadlock.
    query = Query();
  }
  // Called without the lock: a test's query may itself change the list.
  return query ? query(packageName) : HasLaunchIntent(packageName);
}

void SetInstalledApplicationsQuery(std::function<bool(const std::string&)> query) {
  std::lock_guard guard(lock);
  Query() = std::move(query);
}

}  // namespace rampline::platform
