#include "framework/core/FrameHostService.h"

#include <algorithm>

#include "framework/core/ThreadUtility.h"

namespace Talvane {

FrameHostService::FrameHostService() { Utility::ThreadUtility::InvokeAwaitingCallbacks(); }

bool FrameHostService::OnInitialize() { return true; }

void FrameHostService::OnDeinitialize() { delayed_.clear(); }

void FrameHostService::Frame(float deltaSeconds, float unscaledDeltaSeconds) {
  Updated(deltaSeconds);
  std::vector<std::function<void()>> due;
  for (auto it = delayed_.begin(); it != delayed_.end();) {
    it->remaining -= it->realTime ? unscaledDeltaSeconds : deltaSeconds;
    if (it->remaining <= 0) {
      due.push_back(std::move(it->callback));
      it = delayed_.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& callback : due) callback();
  Utility::ThreadUtility::InvokeAwaitingCallbacks();
}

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
