/*
 * Drives coroutine routines on the main loop. Start wraps one in a heap-allocated task and Drive
 * resumes the innermost frame of its stack until an awaitable stores a wait in the promise. Run
 * then visits the tasks in each phase and drives those whose wait IsDue accepts. Stopping only
 * sets a flag, and Collect frees the frames once depth_ is back to 0, so code inside a routine can
 * stop any routine, itself included.
 */
#include "engine/Routine.h"

#include <algorithm>
#include <string>

#include "engine/Component.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/Time.h"

namespace rampline::engine {

Routine& Routine::operator=(Routine&& other) noexcept {
  if (this != &other) {
    if (handle_) handle_.destroy();
    handle_ = other.handle_;
    other.handle_ = nullptr;
  }
  return *this;
}

// Release empties the handle, so this destroys only a frame that nobody took over, such as a
// routine that was created but neither started nor awaited.
Routine::~Routine() {
  if (handle_) handle_.destroy();
}

void Routine::await_suspend(CoHandle parent) {
  RoutineTask* task = parent.promise().task;
  // The awaited Routine gives up its frame here, because Drive destroys it at the end of the child
  // and the destructor would otherwise destroy it a second time.
  CoHandle child = Release();
  child.promise().task = task;
  parent.promise().wait = RoutineWait{RoutineWait::SubRoutine, 0.0, {}};
  task->stack.push_back(child);
}

void NextFrame::await_suspend(Routine::CoHandle h) const {
  h.promise().wait = RoutineWait{RoutineWait::NextFrame, 0.0, {}};
}
void EndOfFrame::await_suspend(Routine::CoHandle h) const {
  h.promise().wait = RoutineWait{RoutineWait::EndOfFrame, 0.0, {}};
}
void WaitSeconds::await_suspend(Routine::CoHandle h) const {
  const Time& t = h.promise().task->scheduler->time();
  // The deadline is absolute: 1.5 seconds awaited at time 10.0 gives until = 11.5.
  h.promise().wait = RoutineWait{RoutineWait::ScaledUntil, t.time() + static_cast<double>(seconds), {}};
}
void WaitRealSeconds::await_suspend(Routine::CoHandle h) const {
  const Time& t = h.promise().task->scheduler->time();
  h.promise().wait =
      RoutineWait{RoutineWait::RealUntil, t.unscaledTime() + static_cast<double>(seconds), {}};
}
void WaitUntil::await_suspend(Routine::CoHandle h) const {
  h.promise().wait = RoutineWait{RoutineWait::Until, 0.0, condition};
}

RoutineScheduler::~RoutineScheduler() {
  for (auto& task : tasks_) {
    // Innermost first, since a sub-routine may hold references to locals in the frame that awaits
    // it.
    for (auto it = task->stack.rbegin(); it != task->stack.rend(); ++it) it->destroy();
    task->stack.clear();
  }
}

RoutineHandle RoutineScheduler::Start(Routine routine, Component* owner) {
  if (!routine.valid()) return 0;
  auto task = std::make_unique<RoutineTask>();
  task->scheduler = this;
  task->id = nextId_++;
  task->owner = owner;
  task->hasOwner = owner != nullptr;
  Routine::CoHandle h = routine.Release();
  h.promise().task = task.get();
  task->stack.push_back(h);
  RoutineTask& ref = *task;
  tasks_.push_back(std::move(task));
  // Copied before driving, because Collect may free a task that ended without waiting. The caller
  // then gets an id for which IsRunning is already false.
  const RoutineHandle id = ref.id;
  ++depth_;
  Drive(ref);  // runs until the first wait
  --depth_;
  if (depth_ == 0) Collect();
  return id;
}

void RoutineScheduler::Drive(RoutineTask& task) {
  task.running = true;
  while (!task.stack.empty() && !task.stopped) {
    // A copy of the handle, since awaiting a sub-routine pushes onto the stack during resume and
    // may move its elements.
    Routine::CoHandle top = task.stack.back();
    // An awaitable that records no wait leaves None here, which IsDue accepts in the next frame
    // phase.
    top.promise().wait = RoutineWait{};
    top.resume();
    if (top.done()) {
      if (top.promise().exception) {
        try {
          std::rethrow_exception(top.promise().exception);
        } catch (const std::exception& e) {
          EngineLog::Exception(std::string("routine ended by an exception: ") + e.what());
        } catch (...) {
          EngineLog::Exception("routine ended by an unknown exception");
        }
        // The whole chain ends with it.
        task.stopped = true;
      }
      // final_suspend keeps the finished frame alive, so its exception could still be read above
      // and it has to be destroyed by hand.
      top.destroy();
      task.stack.pop_back();
      continue;  // resume the parent at once
    }
    if (top.promise().wait.kind == RoutineWait::SubRoutine) continue;  // start the child
    break;
  }
  task.running = false;
  if (task.stack.empty()) task.stopped = true;
}

// The end-of-frame phase accepts EndOfFrame waits alone, so predicates are polled only in the
// frame phase. The 1e-6 slack absorbs rounding: a deadline of 11.5 is met from 11.499999 on.
bool RoutineScheduler::IsDue(const RoutineWait& wait, bool endOfFrame) const {
  if (endOfFrame) return wait.kind == RoutineWait::EndOfFrame;
  switch (wait.kind) {
    case RoutineWait::None:
    case RoutineWait::NextFrame: return true;
    case RoutineWait::EndOfFrame: return false;
    case RoutineWait::ScaledUntil: return time_.time() >= wait.until - 1e-6;
    case RoutineWait::RealUntil: return time_.unscaledTime() >= wait.until - 1e-6;
    case RoutineWait::Until: return !wait.predicate || wait.predicate();
    case RoutineWait::SubRoutine: return false;
  }
  return false;
}

bool RoutineScheduler::OwnerGone(const RoutineTask& task) const {
  // An empty handle alone can't tell a routine without an owner from one whose owner is gone.
  if (!task.hasOwner) return false;
  Component* owner = task.owner.get();
  return owner == nullptr || owner->IsDestroyRequested() ||
         !owner->sceneObject().activeInHierarchy();
}

void RoutineScheduler::Run(bool endOfFrame) {
  ++depth_;
  // Routines started during this pass already ran to their first wait.
  const size_t count = tasks_.size();
  for (size_t i = 0; i < count; ++i) {
    // A routine started during the pass may reallocate tasks_, but the task itself stays put on
    // the heap.
    RoutineTask& task = *tasks_[i];
    if (task.stopped || task.stack.empty()) continue;
    if (OwnerGone(task)) {
      // An inactive owner ends the routine for good; activating the owner again doesn't resume it.
      task.stopped = true;
      continue;
    }
    if (!IsDue(task.stack.back().promise().wait, endOfFrame)) continue;
    Drive(task);
  }
  --depth_;
  if (depth_ == 0) Collect();
}

void RoutineScheduler::RunFramePhase() { Run(false); }
void RoutineScheduler::RunEndOfFramePhase() { Run(true); }

void RoutineScheduler::Collect() {
  std::erase_if(tasks_, [](const std::unique_ptr<RoutineTask>& task) {
    // Callers check depth_ first, because destroying a frame that is still executing is undefined
    // behaviour.
    if (!task->stopped || task->running) return false;
    for (auto it = task->stack.rbegin(); it != task->stack.rend(); ++it) it->destroy();
    task->stack.clear();
    return true;
  });
}

void RoutineScheduler::Stop(RoutineHandle handle) {
  for (auto& task : tasks_) {
    if (task->id == handle) task->stopped = true;
  }
  if (depth_ == 0) Collect();
}

void RoutineScheduler::StopOwnedBy(const Component* owner) {
  for (auto& task : tasks_) {
    // hasOwner keeps routines without an owner out of the match when owner is null.
    if (task->hasOwner && task->owner.get() == owner) task->stopped = true;
  }
  if (depth_ == 0) Collect();
}

void RoutineScheduler::StopAll() {
  for (auto& task : tasks_) task->stopped = true;
  if (depth_ == 0) Collect();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
  return std::any_of(tasks_.begin(), tasks_.end(), [handle](const auto& task) {
    return task->id == handle && !task->stopped && !task->stack.empty();
  });
}

size_t RoutineScheduler::Count() const {
  return static_cast<size_t>(std::count_if(tasks_.begin(), tasks_.end(), [](const auto& task) {
    return !task->stopped && !task->stack.empty();
  }));
}

}  // namespace rampline::engine
