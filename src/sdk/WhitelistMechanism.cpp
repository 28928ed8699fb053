/*
 * Asks the platform about the listed apps in order and stops at the first match.
 */
#include "sdk/WhitelistMechanism.h"

#include "platform/InstalledApplications.h"

namespace rampline::sdk {

bool WhitelistMechanism::IsAnySocialAppInstalled() const {
  for (const char* app : kSocialApps) {
    if (platform::HasLaunchIntent(app)) return true;
  }
  return false;
}

}  // namespace rampline::sdk
