#pragma once
// Whether another application is installed on the device, asked by package name (the
// phone asks its package manager for a launch intent). The desktop stand-in answers from
// a list the stand-ins' settings or a test supply; a query that cannot be answered
// throws InstalledApplicationsQueryError.
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace rampline::platform {

class InstalledApplicationsQueryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// True when `packageName` has a launch intent (the app is installed). Thread-safe.
bool HasLaunchIntentForPackage(const std::string& packageName);

// The installed packages the desktop stand-in reports (none by default).
void SetInstalledApplications(std::vector<std::string> packageNames);
// Replaces the whole query (tests: a failing package manager); empty restores the list.
void SetInstalledApplicationsQuery(std::function<bool(const std::string&)> query);

}  // namespace rampline::platform
