/*
 * Registers the connector's two implementations under the interfaces they serve, once per process.
 */
#include <mutex>

#include "framework/core/ReflectionUtility.h"
#include "framework/crosspromo/plimo/PlimoImpressionTarget.h"
#include "framework/crosspromo/plimo/PlimoWaterfallSource.h"

namespace Talvane::CrossPromo::Plimo {

void RegisterPlimoTypes() {
  static std::once_flag once;
  // Concurrent callers block here until the first has finished registering both.
  std::call_once(once, [] {
    ReflectionUtility::Register<PlimoWaterfallSource, IWaterfallsSource>();
    ReflectionUtility::Register<PlimoImpressionTarget, IImpressionTarget>();
  });
}

}  // namespace Talvane::CrossPromo::Plimo
