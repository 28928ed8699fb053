/*
 * Turns the device's answer about a package's launch intent into its opposite, so a launchable app
 * hides its advert, and answers true when the query throws a std::exception.
 */
#include "framework/crosspromo/LocalAdFilter.h"

#include <exception>

#include "framework/core/Log.h"
#include "platform/InstalledApplications.h"

namespace Talvane::CrossPromo {

bool LocalAdFilter::CanShowAd(const AdFilterArgs& args) {
  try {
    return !rampline::platform::HasLaunchIntentForPackage(args.bundleId);
  } catch (const std::exception& failure) {
    Log::WarningFormat("[CP] Could not ask whether {0} is installed: {1}", args.bundleId,
                       failure.what());
    return true;
  }
}

}  // namespace Talvane::CrossPromo
