/*
 * Supplies time through two abstract clocks, each with a real and a hand-driven implementation,
 * and measures intervals with a stopwatch. Calendar time and elapsed time are kept apart because
 * the system clock can be set back or forward while the steady one cannot. Stopwatch adds up
 * finished runs and reads its clock again for a run still in progress.
 */
#pragma once
// Injectable wall clock (UTC) and monotonic clock, and a stopwatch on the latter.
// Tests replace both with fakes they advance by hand.
#include <chrono>
#include <cstdint>

namespace rampline::engine {

class UtcClock {
 public:
  virtual ~UtcClock() = default;
  virtual std::chrono::system_clock::time_point Now() const = 0;
  // Seconds since the Unix epoch.
  int64_t NowSeconds() const {
    return std::chrono::duration_cast<std::chrono::seconds>(Now().time_since_epoch()).count();
  }
};

class SystemUtcClock final : public UtcClock {
 public:
  std::chrono::system_clock::time_point Now() const override {
    return std::chrono::system_clock::now();
  }
};

class FakeUtcClock final : public UtcClock {
 public:
  explicit FakeUtcClock(std::chrono::system_clock::time_point start = {}) : now_(start) {}
  std::chrono::system_clock::time_point Now() const override { return now_; }
  void Set(std::chrono::system_clock::time_point t) { now_ = t; }
  void Advance(std::chrono::duration<double> d) {
    // The cast to the clock's own tick drops any fraction smaller than one tick.
    now_ += std::chrono::duration_cast<std::chrono::system_clock::duration>(d);
  }

 private:
  std::chrono::system_clock::time_point now_;
};

class MonotonicClock {
 public:
  virtual ~MonotonicClock() = default;
  virtual double NowSeconds() const = 0;
};

class SteadyMonotonicClock final : public MonotonicClock {
 public:
  double NowSeconds() const override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

class FakeMonotonicClock final : public MonotonicClock {
 public:
  double NowSeconds() const override { return now_; }
  void Advance(double seconds) { now_ += seconds; }

 private:
  double now_ = 0.0;
};

// Measures elapsed time on a monotonic clock that outlives it.
class Stopwatch {
 public:
  explicit Stopwatch(const MonotonicClock& clock) : clock_(&clock) {}
  // Ignored while running, so a second call does not move the start point.
  void Start() {
    if (!running_) {
      startedAt_ = clock_->NowSeconds();
      running_ = true;
    }
  }
  // Adds the finished run to the total, so pauses are left out: started at 2, stopped at 5,
  // started again at 10 and read at 11, it shows 3 + 1 = 4 seconds.
  void Stop() {
    if (running_) {
      accumulated_ += clock_->NowSeconds() - startedAt_;
      running_ = false;
    }
  }
  void Reset() {
    accumulated_ = 0.0;
    running_ = false;
  }
  void Restart() {
    // Reset also clears running_; without that, Start would do nothing on a running watch.
    Reset();
    Start();
  }
  bool IsRunning() const { return running_; }
  double ElapsedSeconds() const {
    return accumulated_ + (running_ ? clock_->NowSeconds() - startedAt_ : 0.0);
  }
  // Truncates: 1.2345 s gives 1234.
  int64_t ElapsedMilliseconds() const { return static_cast<int64_t>(ElapsedSeconds() * 1000.0); }

 private:
  const MonotonicClock* clock_;
  double startedAt_ = 0.0;
  double accumulated_ = 0.0;
  bool running_ = false;
};

}  // namespace rampline::engine
