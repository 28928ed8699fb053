/*
 * Passes engine notices to a service that raises events, counts down delayed calls and runs
 * routines. The component and the service point at each other: OnInitialize ties them together and
 * ReleaseHostObject unties them, after which late notices find a null host and do nothing. Delayed
 * calls live in the service and advance in Frame, while routines need the component and its
 * engine.
 */
#include "framework/core/FrameHostService.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "framework/core/ThreadUtility.h"

namespace Talvane {

using rampline::engine::Engine;
using rampline::engine::Routine;

void FrameHostComponent::OnFrame() {
  if (host_) host_->Frame(engine().time().deltaTime(), engine().time().unscaledDeltaTime());
}
void FrameHostComponent::OnLateFrame() {
  if (host_) host_->LateFrame();
}
void FrameHostComponent::OnApplicationPause(bool paused) {
  if (host_) host_->ApplicationPause(paused);
}
void FrameHostComponent::OnApplicationFocus(bool focused) {
  if (host_) host_->ApplicationFocus(focused);
}
void FrameHostComponent::OnApplicationQuit() {
  if (host_) host_->ApplicationQuit();
}
void FrameHostComponent::OnDisable() {
  if (host_) host_->Disable();
}

FrameHostService::FrameHostService() { Utility::ThreadUtility::InvokeAwaitingCallbacks(); }

FrameHostService::~FrameHostService() { ReleaseHostObject(); }

bool FrameHostService::OnInitialize() {
  // Without an engine this still succeeds; delayed calls then work through a direct Frame call,
  // but StartRoutine answers 0.
  if (Engine* engine = Engine::Current()) {
    rampline::engine::SceneObject* object = engine->CreateObject(FrameHostComponent::kObjectName);
    engine->DontDestroyOnLoad(object);
    FrameHostComponent* component = object->AddComponent<FrameHostComponent>();
    component->host_ = this;
    component_ = component;
  }
  return true;
}

void FrameHostService::OnDeinitialize() {
  // Must precede the release, as stopping routines goes through the component.
  StopAllRoutines();
  delayed_.clear();
  ReleaseHostObject();
}

void FrameHostService::ReleaseHostObject() {
  if (FrameHostComponent* component = component_.get()) {
    // Cleared before Destroy, so notices raised during destruction no longer reach the service.
    // The destructor may come here again; the reset handle makes that a no-op.
    component->host_ = nullptr;
    if (Engine* engine = Engine::Current()) engine->Destroy(&component->sceneObject());
  }
  component_.reset();
}

rampline::engine::SceneObject* FrameHostService::HostObject() const {
  FrameHostComponent* component = component_.get();
  return component ? &component->sceneObject() : nullptr;
}

void FrameHostService::Frame(float deltaSeconds, float unscaledDeltaSeconds) {
  Updated(deltaSeconds);
  std::vector<std::function<void()>> due;
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    // A call of 0.05 s at 0.02 s a frame has about 0.03, 0.01, then -0.01 left and runs in the
    // third frame.
    it->remaining -= it->realTime ? unscaledDeltaSeconds : deltaSeconds;
    if (it->remaining <= 0) {
      due.push_back(std::move(it->callback));
      it = delayed_.erase(it);
    } else {
      ++it;
    }
  }
  // Run after the loop, because a callback may add or cancel delayed calls and so invalidate its
  // iterator. A call added here waits for a later frame, even with zero seconds.
  for (auto& callback : due) callback();
  Utility::ThreadUtility::InvokeAwaitingCallbacks();
}

namespace {
// Parameters are taken by value so they live in the coroutine's own frame across suspensions;
// references could dangle.
Routine RunThenComplete(Routine routine, std::function<void()> completed) {
  co_await std::move(routine);
  if (completed) completed();
}
}  // namespace

FrameHostService::RoutineHandle FrameHostService::StartRoutine(Routine routine,
                                                               std::function<void()> completed) {
  FrameHostComponent* component = component_.get();
  if (!component) return 0;
  // Forgets finished routines, so the list doesn't grow with each start.
  std::erase_if(routines_, [this](RoutineHandle h) { return !IsRoutineRunning(h); });
  RoutineHandle handle =
      component->StartRoutine(RunThenComplete(std::move(routine), std::move(completed)));
  if (handle != 0) routines_.push_back(handle);
  return handle;
}

bool FrameHostService::IsRoutineRunning(RoutineHandle handle) const {
  FrameHostComponent* component = component_.get();
  return component && component->engine().routines().IsRunning(handle);
}

bool FrameHostService::StopRoutine(RoutineHandle handle) {
  auto it = std::find(routines_.begin(), routines_.end(), handle);
  if (it == routines_.end()) return false;
  routines_.erase(it);
  // Asked before stopping, since afterwards the answer would be false. Handles not in the list are
  // refused above, so only routines started here can be stopped.
  bool running = IsRoutineRunning(handle);
  if (FrameHostComponent* component = component_.get()) component->StopRoutine(handle);
  return running;
}

void FrameHostService::StopAllRoutines() {
  if (FrameHostComponent* component = component_.get()) component->StopAllRoutines();
  routines_.clear();
}

// The countdown starts with the next pass through Frame, so the callback doesn't run inside this
// call, even for zero or negative seconds.
int FrameHostService::DelayedCall(float seconds, std::function<void()> callback, bool realTime) {
  int handle = nextHandle_++;
  delayed_.push_back({handle, seconds, realTime, std::move(callback)});
  return handle;
}

bool FrameHostService::CancelDelayedCall(int handle) {
  auto it = std::find_if(delayed_.begin(), delayed_.end(),
                         [handle](const Delayed& d) { return d.handle == handle; });
  if (it == delayed_.end()) return false;
  delayed_.erase(it);
  return true;
}

}  // namespace Talvane
