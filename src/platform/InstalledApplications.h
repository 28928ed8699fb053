#pragma once
// Whether another application is installed: on a phone, whether the package
// manager has a launch intent for the package. The desktop has no such packages;
// the stand-in settings (or a test) list the ones to report as installed.
#include <string>
#include <string_view>
#include <vector>

namespace rampline::platform {

bool HasLaunchIntent(std::string_view packageName);
void SetInstalledApplications(std::vector<std::string> packageNames);

}  // namespace rampline::platform
