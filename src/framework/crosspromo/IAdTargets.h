#pragma once
// Pluggable executors of impressions and clicks, tried in priority order (highest first)
// until one answers that it handled the event. Answers may come later, on the main thread;
// a target that throws while starting counts as failed and the next one is tried.
#include <functional>

#include "framework/crosspromo/CrossPromoTypes.h"

namespace Talvane::CrossPromo {

// A target's answer: handled, or not handled so that the next target tries. A target that
// did the part that counts (a click's tracking fetch) but refused the rest answers
// Refused(): not handled, and no later target tries again, which would count it twice.
struct TargetAnswer {
  TargetAnswer(bool handledByTarget) : handled(handledByTarget) {}  // NOLINT: answers are true/false
  static TargetAnswer Refused() {
    TargetAnswer answer(false);
    answer.final = true;
    return answer;
  }
  operator bool() const { return handled; }  // NOLINT: read as "handled"
  bool handled = false;
  bool final = false;  // the run ends here, whatever `handled` says
};

using TargetDone = std::function<void(TargetAnswer)>;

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
