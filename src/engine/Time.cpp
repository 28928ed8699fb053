/*
 * Turns the real length of each frame into clock readings and the number of fixed steps due,
 * carrying unused scaled time over to the next frame.
 */
#include "engine/Time.h"

#include <algorithm>

namespace rampline::engine {

int Time::BeginFrame(double realDelta) {
  realDelta = std::max(0.0, realDelta);
  ++frameCount_;
  realtimeSinceStartup_ += realDelta;
  unscaledDeltaTime_ = static_cast<float>(realDelta);
  unscaledTime_ += realDelta;
  const double scaled = std::min(realDelta, static_cast<double>(kMaximumDeltaTime)) * timeScale_;
  deltaTime_ = static_cast<float>(scaled);
  time_ += scaled;
  // At scale 0 the step below would be 0 as well, and the loop would count eight steps every
  // frame.
  if (timeScale_ <= 0.f) return 0;
  accumulator_ += scaled;
  // The fixed step is scaled too: at time scale 0.5 it comes every 0.04 real seconds.
  const double step = kFixedDeltaTime * static_cast<double>(timeScale_);
  int steps = 0;
  while (accumulator_ + 1e-9 >= step && steps < kMaxFixedStepsPerFrame) {
    accumulator_ -= step;
    ++steps;
  }
  // A 1/3 s frame at scale 1 owes 16 steps: 8 are counted and the remaining 0.173 s is cut to
  // 0.02.
  if (steps == kMaxFixedStepsPerFrame) accumulator_ = std::min(accumulator_, step);
  return steps;
}

void Time::PassPausedFrame(double realDelta) { realtimeSinceStartup_ += std::max(0.0, realDelta); }

}  // namespace rampline::engine
