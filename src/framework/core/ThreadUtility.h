#pragma once
// Hands work that finishes on other threads (transfers, native callbacks) to the main
// thread: ExecuteOnMainThread queues it, and the frame host drains the queue once a
// frame with InvokeAwaitingCallbacks. Also starts named worker threads.
#include <functional>
#include <future>
#include <string>
#include <thread>

namespace Talvane::Utility {

// Raised by an asynchronous worker's task to say it was cancelled.
class TaskCanceledException : public std::runtime_error {
 public:
  TaskCanceledException() : std::runtime_error("A task was canceled.") {}
};

class ThreadUtility {
 public:
  // The calling thread becomes the main thread (the boot does this before the first scene).
  static void RecordMainThread();
  static bool IsMainThread();
  // Runs at once on the main thread; from any other thread queues for the next dispatch.
  // Safe from any thread; an empty callback is ignored.
  static void ExecuteOnMainThread(std::function<void()> callback);
  // The dispatcher: runs the callbacks queued so far in the order they were added;
  // callbacks queued meanwhile wait for the next call. A callback that throws is reported
  // (the exception policy's WouldThrow listeners and an error line) and the rest still run.
  static void InvokeAwaitingCallbacks();
  static bool WasDispatched();

  using ResultCallback = std::function<void(const std::string& result)>;
  // A started thread named after `methodName` that runs `targetMethod` and then
  // `callback` with the result text ("Success", "Unexpected error", ...) on that thread.
  // The caller owns the thread (join or detach).
  static std::thread RunMethodInThread(std::string methodName, std::function<void()> targetMethod,
                                       ResultCallback callback = {});
  static std::thread RunMethodInThreadAsync(std::string methodName,
                                            std::function<std::future<void>()> targetMethod,
                                            ResultCallback callback = {});
};

}  // namespace Talvane::Utility
