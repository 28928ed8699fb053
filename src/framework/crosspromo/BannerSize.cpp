/*
 * Fills a process-wide banner size on first use, under a lock, and returns a copy of it.
 */
#include "framework/crosspromo/BannerSize.h"

#include <mutex>

namespace Talvane::CrossPromo {

BannerSize GetSupportedBannerSize() {
  static std::mutex mutex;
  static BannerSize supportedBannerSize;
  std::lock_guard lock(mutex);
  if (supportedBannerSize.width == 0 && supportedBannerSize.height == 0) {
    supportedBannerSize = {320, 50};
  }
  return supportedBannerSize;
}

}  // namespace Talvane::CrossPromo
