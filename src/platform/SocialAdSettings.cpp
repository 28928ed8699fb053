/*
 * Keeps the latest data-processing options and a running count of calls behind one mutex, and
 * hands both out as copies. The setter updates them under the lock, then writes the same values to
 * the social SDK's record once the lock is released.
 */
#include "platform/SocialAdSettings.h"

#include <mutex>

#include "platform/StandinSettings.h"

namespace rampline::platform {
namespace {
std::mutex lock;
int calls = 0;
// Built on first use and returned by reference, so a caller must hold the lock for as long as it
// uses the result.
DataProcessingOptions& Last() {
  static DataProcessingOptions last;
  return last;
}
}  // namespace

void SocialAdSettings::setDataProcessingOptions(const std::vector<std::string>& options, int country,
                                                int state) {
  {
    std::lock_guard guard(lock);
    ++calls;
    Last() = {options, country, state};
  }
  // Recorded with the social SDK's own calls: it is that network's settings class.
  StandinSettings::Record("socialSdk", {{"call", std::string(kClassName) + ".setDataProcessingOptions"},
                                        {"options", options},
                                        {"country", country},
                                        {"state", state}});
}

int SocialAdSettings::CallCount() {
  std::lock_guard guard(lock);
  return calls;
}

DataProcessingOptions SocialAdSettings::LastCall() {
  std::lock_guard guard(lock);
  return Last();
}

void SocialAdSettings::Reset() {
  std::lock_guard guard(lock);
  calls = 0;
  Last() = {};
}

}  // namespace rampline::platform
