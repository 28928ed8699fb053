#pragma once
// The frame host: at its start it makes a scene object that survives scene loads and
// carries a FrameHostComponent. Every frame the component raises the host's per-frame
// event, runs the delayed calls that are due, then drains the main-thread queue of
// ThreadUtility; it forwards the late-frame, pause, focus, quit and disable notices as
// the host's events. The host also runs routines on that object, with an optional
// completion callback. Without an engine (tools, unit tests) there is no object and
// the owner calls Frame itself.
#include <functional>
#include <map>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "framework/core/CoreService.h"
#include "framework/core/Event.h"

namespace rampline::engine {
class SceneObject;
}

namespace Talvane {

class FrameHostService;

class IFrameHostService : public virtual ICoreServiceBase {
 public:
  // One frame of the host: per-frame event, due delayed calls, main-thread queue.
  virtual void Frame(float deltaSeconds, float unscaledDeltaSeconds) = 0;
  // Whether a scene object drives the host (then nobody else calls Frame).
  virtual bool HasHostObject() const = 0;
};

// The host's component; forwards every engine notice of its object to the service.
class FrameHostComponent : public rampline::engine::Component {
 public:
  static constexpr const char* kObjectName = "Talvane.FrameHost";

  void OnFrame() override;
  void OnLateFrame() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationFocus(bool focused) override;
  void OnApplicationQuit() override;
  void OnDisable() override;

 private:
  friend class FrameHostService;
  FrameHostService* host_ = nullptr;  // cleared by the service before it lets go
};

class FrameHostService : public IFrameHostService, public CoreService {
 public:
  using RoutineHandle = rampline::engine::RoutineHandle;

  // Runs whatever other threads queued before the host existed.
  FrameHostService();
  ~FrameHostService() override;

  void Frame(float deltaSeconds, float unscaledDeltaSeconds) override;
  bool HasHostObject() const override { return static_cast<bool>(component_); }
  void LateFrame() { LateUpdated(); }
  void ApplicationPause(bool paused) { Paused(paused); }
  void ApplicationFocus(bool focused) { Focused(focused); }
  void ApplicationQuit() { Quitting(); }
  void Disable() { Disabled(); }

  // Runs `routine` on the host object; `completed` runs when it ends by itself (not
  // when stopped). Answers 0 without a host object (the routine is dropped).
  RoutineHandle StartRoutine(rampline::engine::Routine routine,
                             std::function<void()> completed = {});
  bool StopRoutine(RoutineHandle handle);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineHandle handle) const;

  // Calls `callback` once after `seconds` of game time (or of real time); answers a
  // handle for CancelDelayedCall.
  int DelayedCall(float seconds, std::function<void()> callback, bool realTime = false);
  bool CancelDelayedCall(int handle);

  rampline::engine::SceneObject* HostObject() const;

  Event<float> Updated;  // game-time delta
  Event<> LateUpdated;
  Event<bool> Paused;
  Event<bool> Focused;
  Event<> Quitting;
  Event<> Disabled;

 protected:
  bool OnInitialize() override;
  void OnDeinitialize() override;

 private:
  struct Delayed {
    int handle;
    double remaining;
    bool realTime;
    std::function<void()> callback;
  };
  void ReleaseHostObject();

  std::vector<Delayed> delayed_;
  int nextHandle_ = 1;
  rampline::engine::Handle<FrameHostComponent> component_;
  std::vector<RoutineHandle> routines_;
};

}  // namespace Talvane
