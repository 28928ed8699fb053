#pragma once
// The game clock: scaled and unscaled time, the fixed physics step and the
// time scale the level sets to 0 behind its menus.
#include <cstdint>

namespace rampline::engine {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  // A slow frame runs at most this many fixed steps; the rest of the backlog is dropped.
  static constexpr int kMaxFixedStepsPerFrame = 8;
  // Longest frame the scaled clock accepts (a debugger pause must not explode physics).
  static constexpr float kMaximumDeltaTime = 1.f / 3.f;

  float time() const { return static_cast<float>(time_); }
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  // Inside a physics step this is the fixed step, as game code expects.
  float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime * timeScale_ : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return kFixedDeltaTime; }
  float fixedTime() const { return static_cast<float>(fixedTime_); }
  float timeScale() const { return timeScale_; }
  void SetTimeScale(float scale) { timeScale_ = scale < 0.f ? 0.f : scale; }
  int64_t frameCount() const { return frameCount_; }
  bool inFixedStep() const { return inFixedStep_; }
  // Real seconds since start, the time spent paused included: the clock of whatever
  // must go on while the game is frozen in the background (timed input, frame limits).
  double realtimeSinceStartup() const { return realtimeSinceStartup_; }

  // Engine side: start a frame of `realDelta` seconds; returns the number of fixed steps due.
  int BeginFrame(double realDelta);
  // Engine side: a frame the paused application sat out; only the real clock moves.
  void PassPausedFrame(double realDelta);
  void BeginFixedStep() { inFixedStep_ = true; }
  void EndFixedStep() {
    inFixedStep_ = false;
    fixedTime_ += kFixedDeltaTime;
  }

 private:
  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  double fixedTime_ = 0.0;
  double realtimeSinceStartup_ = 0.0;
  double accumulator_ = 0.0;
  float deltaTime_ = 0.f;
  float unscaledDeltaTime_ = 0.f;
  float timeScale_ = 1.f;
  int64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace rampline::engine
