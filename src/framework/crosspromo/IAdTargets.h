#pragma once
// Pluggable executors of impressions and clicks, tried in priority order (highest first)
// until one answers that it handled the event. Answers may come later, on the main thread;
// a target that throws while starting counts as failed and the next one is tried.
#include <functional>

#include "framework/crosspromo/CrossPromoTypes.h"

namespace Talvane::CrossPromo {

using TargetDone = std::function<void(bool handled)>;

class IImpressionTarget {
 public:
  virtual ~IImpressionTarget() = default;
  virtual int Priority() const = 0;
  virtual void Initialize() = 0;
  virtual void Deinitialize() = 0;
  virtual void ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& info, TargetDone done) = 0;
};

class IClickTarget {
 public:
  virtual ~IClickTarget() = default;
  virtual int Priority() const = 0;
  virtual void Initialize() = 0;
  virtual void Deinitialize() = 0;
  virtual void ExecuteClick(AdUnit adUnit, const DisplayedAdInfo& info, TargetDone done) = 0;
};

}  // namespace Talvane::CrossPromo
