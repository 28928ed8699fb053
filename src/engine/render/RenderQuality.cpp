/*
 * Turns frame times into an index into kQualityLevels by averaging 30 of them at a time and moving
 * at most one level per window, a higher level being a cheaper picture.
 */
#include "engine/render/RenderQuality.h"

#include <algorithm>

namespace rampline::engine::render {

std::size_t QualityGovernor::Update(double frameSeconds) {
  // A stall (a scene loading, the application paused) says nothing of the drawing.
  if (frameSeconds > kStallSeconds) return level_;
  sum_ += frameSeconds;
  if (++frames_ < kWindow) return level_;
  const double average = sum_ / frames_;
  sum_ = 0.0;
  frames_ = 0;
  // With the default budget of 1/60 s this means above 17.5 ms, and the headroom test below means
  // under 10 ms.
  if (average > budget_ * kDownAbove) {
    if (level_ + 1 < kQualityLevels.size()) {
      // A try that falls behind in its first window doubles the wait, from 4 windows to 8 and so
      // on up to 64.
      if (tried_ && windowsAtLevel_ == 0) tryAfter_ = std::min(tryAfter_ * 2, kLongestTryAfter);
      ++level_;
      windowsAtLevel_ = 0;
      tried_ = false;
    }
  } else if (level_ > 0 && average < budget_ * kUpBelow) {
    --level_;
    windowsAtLevel_ = 0;
    tried_ = false;
  } else if (level_ > 0 && ++windowsAtLevel_ >= tryAfter_) {
    --level_;
    windowsAtLevel_ = 0;
    tried_ = true;
  } else if (level_ == 0) {
    tryAfter_ = kFirstTryAfter;
  }
  return level_;
}

void QualityGovernor::Reset(std::size_t level) {
  level_ = level < kQualityLevels.size() ? level : kQualityLevels.size() - 1;
  sum_ = 0.0;
  frames_ = 0;
  windowsAtLevel_ = 0;
  tryAfter_ = kFirstTryAfter;
  tried_ = false;
}

}  // namespace rampline::engine::render
