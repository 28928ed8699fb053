#pragma once
// Resumable routines of the main loop, written as C++20 coroutines:
//
//   Routine Countdown() {
//     co_await WaitSeconds{1.5f};        // scaled time: frozen at time scale 0
//     co_await WaitRealSeconds{0.25f};   // unscaled time
//     co_await NextFrame{};
//     co_await WaitUntil{[&] { return done; }};
//     co_await Other();                  // runs another routine to its end
//   }
//
// A routine starts at once and runs until its first wait.
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"

namespace rampline::engine {

class Component;
class Time;
class RoutineScheduler;
struct RoutineTask;

using RoutineHandle = int;

struct RoutineWait {
  enum Kind { None, NextFrame, EndOfFrame, ScaledUntil, RealUntil, Until, SubRoutine };
  Kind kind = None;
  double until = 0.0;
  std::function<bool()> predicate;
};

class [[nodiscard]] Routine {
 public:
  struct promise_type {
    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }

    RoutineWait wait;
    RoutineTask* task = nullptr;
    std::exception_ptr exception;
  };
  using CoHandle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(CoHandle h) : handle_(h) {}
  Routine(Routine&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
  Routine& operator=(Routine&& other) noexcept;
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine();

  CoHandle Release() {
    CoHandle h = handle_;
    handle_ = nullptr;
    return h;
  }
  bool valid() const { return static_cast<bool>(handle_); }

  // co_await on a routine runs it as a sub-routine of the awaiting one.
  bool await_ready() const noexcept { return !handle_; }
  void await_suspend(CoHandle parent);
  void await_resume() const noexcept {}

 private:
  CoHandle handle_;
};

// Awaitables.
struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};
struct EndOfFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};
struct WaitSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};
struct WaitRealSeconds {
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};
struct WaitUntil {
  std::function<bool()> condition;
  bool await_ready() const { return condition(); }
  void await_suspend(Routine::CoHandle h) const;
  void await_resume() const noexcept {}
};

struct RoutineTask {
  RoutineScheduler* scheduler = nullptr;
  RoutineHandle id = 0;
  std::vector<Routine::CoHandle> stack;  // innermost sub-routine last
  Handle<Component> owner;
  bool hasOwner = false;
  bool stopped = false;
  bool running = false;
};

// Runs every routine of one engine. The engine calls the two phases each frame.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const Time& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // With no owner the routine runs until it ends or is stopped.
  RoutineHandle Start(Routine routine, Component* owner = nullptr);
  void Stop(RoutineHandle handle);
  void StopOwnedBy(const Component* owner);
  void StopAll();
  bool IsRunning(RoutineHandle handle) const;
  size_t Count() const;

  void RunFramePhase();
  void RunEndOfFramePhase();

  const Time& time() const { return time_; }

 private:
  void Drive(RoutineTask& task);
  bool IsDue(const RoutineWait& wait, bool endOfFrame) const;
  bool OwnerGone(const RoutineTask& task) const;
  void Run(bool endOfFrame);
  void Collect();

  const Time& time_;
  std::vector<std::unique_ptr<RoutineTask>> tasks_;
  RoutineHandle nextId_ = 1;
  int depth_ = 0;  // nested Run calls (a routine started from a routine)
};

}  // namespace rampline::engine
