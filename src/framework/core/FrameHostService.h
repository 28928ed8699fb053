#pragma once
// The frame host: the service the main loop calls once a frame. Each frame it raises
// its per-frame event, runs the delayed calls that are due, then drains the main-thread
// queue of ThreadUtility. It also forwards the loop's late-frame, pause, focus, quit and
// disable notifications.
#include <functional>
#include <vector>

#include "framework/core/CoreService.h"
#include "framework/core/Event.h"

namespace Talvane {

class IFrameHostService : public virtual ICoreServiceBase {
 public:
  // The main loop's calls, on the main thread.
  virtual void Frame(float deltaSeconds, float unscaledDeltaSeconds) = 0;
};

class FrameHostService : public IFrameHostService, public CoreService {
 public:
  // Runs whatever other threads queued before the host existed.
  FrameHostService();

  void Frame(float deltaSeconds, float unscaledDeltaSeconds) override;
  void LateFrame() { LateUpdated(); }
  void ApplicationPause(bool paused) { Paused(paused); }
  void ApplicationFocus(bool focused) { Focused(focused); }
  void ApplicationQuit() { Quitting(); }
  void Disable() { Disabled(); }

  // Calls `callback` once after `seconds` of game time (or of real time); answers a
  // handle for CancelDelayedCall.
  int DelayedCall(float seconds, std::function<void()> callback, bool realTime = false);
  bool CancelDelayedCall(int handle);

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
  std::vector<Delayed> delayed_;
  int nextHandle_ = 1;
};

}  // namespace Talvane
