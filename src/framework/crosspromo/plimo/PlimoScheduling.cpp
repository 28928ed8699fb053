/*
 * Runs callbacks on the main thread, either after a delay or as soon as its queue is served.
 */
#include "framework/crosspromo/plimo/PlimoScheduling.h"

#include <chrono>
#include <thread>

#include "framework/core/Core.h"
#include "framework/core/FrameHostService.h"
#include "framework/core/ThreadUtility.h"

namespace Talvane::CrossPromo::Plimo {

void ScheduleOnMainLoop(float seconds, std::function<void()> callback) {
  if (auto host = Core::FrameHost<FrameHostService>()) {
    host->DelayedCall(seconds, std::move(callback), /*realTime=*/true);
    return;
  }
  // The detached thread cannot be cancelled, so a callback must check for itself that its owner
  // still exists. The lambda is mutable so that the callback can be moved out.
  std::thread([seconds, callback = std::move(callback)]() mutable {
    std::this_thread::sleep_for(std::chrono::duration<float>(seconds));
    Utility::ThreadUtility::ExecuteOnMainThread(std::move(callback));
  }).detach();
}

void DispatchToMainThread(std::function<void()> callback) {
  Utility::ThreadUtility::ExecuteOnMainThread(std::move(callback));
}

}  // namespace Talvane::CrossPromo::Plimo
