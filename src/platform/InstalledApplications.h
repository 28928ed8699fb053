#pragma once
// Whether another application is installed: on a phone, whether the package
// manager has a launch intent for the package. The desktop has no such packages;
// the stand-in settings (or a test) list the ones to report as installed.
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rampline::platform {

// A package manager that cannot answer (the query form below throws it).
class InstalledApplicationsQueryError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool HasLaunchIntent(std::string_view packageName);
void SetInstalledApplications(std::vector<std::string> packageNames);

// The cross-promotion filter's form: the replaced query when a test set one (it may throw
// InstalledApplicationsQueryError), else HasLaunchIntent. Thread-safe.
bool HasLaunchIntentForPackage(const std::string& packageName);
// Replaces the whole query (tests: a failing package manager); empty restores the list.
void SetInstalledApplicationsQuery(std::function<bool(const std::string&)> query);

}  // namespace rampline::platform
