#pragma once
// How the connector waits between attempts and reaches the main thread: waits are main-loop
// time (the frame host's real-time delayed calls, so a frozen game clock behind a menu does
// not stop them); tests install a scheduler of their own.
#include <functional>

namespace Talvane::CrossPromo::Plimo {

using RetryScheduler = std::function<void(float seconds, std::function<void()> callback)>;

// The frame host's delayed call; without a frame host, a timer thread that hands the call
// to the main-thread queue.
void ScheduleOnMainLoop(float seconds, std::function<void()> callback);

// Hands a completion to the main thread (ThreadUtility's queue).
void DispatchToMainThread(std::function<void()> callback);

}  // namespace Talvane::CrossPromo::Plimo
