/*
 * Carries callbacks from other threads to the main thread through one shared lock-free stack, and
 * runs named worker threads that turn the outcome of their work into a result text.
 * RecordMainThread has to run first, since ExecuteOnMainThread compares thread ids to choose
 * between calling at once and queueing. InvokeAwaitingCallbacks then empties the stack in batches.
 * The workers don't touch the stack themselves.
 */
#include "framework/core/ThreadUtility.h"

#include <pthread.h>

#include <atomic>
#include <memory>
#include <vector>

#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"

namespace Talvane::Utility {

namespace {

// A lock-free stack of waiting callbacks: adds push by compare-and-swap, the dispatcher
// takes the whole stack with one exchange and runs it in reverse (the order of adding).
// The nodes are owned by the stack; a taken chain is rebuilt into unique_ptrs at once.
struct Node {
  std::function<void()> callback;
  Node* next = nullptr;
};

std::atomic<Node*> awaitingCallbacks{nullptr};
// A default id matches no running thread, so until RecordMainThread is called IsMainThread answers
// false everywhere and each callback is queued.
std::atomic<std::thread::id> mainThreadId{};
std::atomic<bool> wasDispatched{false};

void SetThreadName(const std::string& name) {
  // pthread_setname_np fails on a longer name and leaves the old one in place.
  // "AssetDownloadWorker", 19 bytes, becomes "AssetDownloadWo".
  std::string shortName = name.substr(0, 15);  // the kernel's limit
  pthread_setname_np(pthread_self(), shortName.c_str());
}

void RunWorker(const std::string& methodName, const std::function<void()>& run,
               const ThreadUtility::ResultCallback& callback, bool asynchronous) {
  SetThreadName(methodName);
  Log::InfoFormat("[Thread / {0}] Started", methodName);
  std::string result = "Success";
  try {
    run();
  } catch (const TaskCanceledException&) {
    if (!asynchronous) {
      Log::ErrorFormat("Exception while executing thread:\n{0}", "A task was canceled.");
      result = "Unexpected error";
    } else {
      result = "Async task cancelled.";
    }
  } catch (const std::exception& failure) {
    Log::ErrorFormat("Exception while executing thread:\n{0}", failure.what());
    result = "Unexpected error";
  } catch (...) {
    Log::ErrorFormat("Exception while executing thread:\n{0}", "unknown exception");
    result = "Unexpected error";
  }
  Log::InfoFormat("[Thread / {0}] Result: {1}", methodName, result);
  if (callback) callback(result);
}

// One callback of the batch: a failure in it is reported to the exception policy's listeners
// and the log, and never reaches the frame, so the callbacks after it still run.
void RunGuarded(const std::function<void()>& callback) {
  try {
    callback();
  } catch (const std::exception& failure) {
    Exceptions::WouldThrow(failure);
    Log::ErrorFormat("Exception in a main-thread callback:\n{0}", DescribeException(failure));
  } catch (...) {
    // There is no std::exception to hand to the policy's listeners here, so the log line is the
    // only report.
    Log::Error("Exception in a main-thread callback:\nunknown exception");
  }
}

}  // namespace

void ThreadUtility::RecordMainThread() { mainThreadId.store(std::this_thread::get_id()); }

bool ThreadUtility::IsMainThread() { return mainThreadId.load() == std::this_thread::get_id(); }

bool ThreadUtility::WasDispatched() { return wasDispatched.load(); }

void ThreadUtility::ExecuteOnMainThread(std::function<void()> callback) {
  if (!callback) return;
  if (IsMainThread()) {
    if (!wasDispatched.load()) {
      Log::Warning(
          "Main thread dispatcher was never called. Call ThreadUtility.InvokeAwaitingCallbacks "
          "every frame or install the frame host service.");
    }
    callback();
    return;
  }
  auto node = std::make_unique<Node>();
  node->callback = std::move(callback);
  // Ownership passes from the unique_ptr to the stack; InvokeAwaitingCallbacks takes it back.
  Node* raw = node.release();
  raw->next = awaitingCallbacks.load(std::memory_order_relaxed);
  // A failed exchange writes the current head into raw->next, so the empty body is enough to
  // retry. The release order pairs with the acquire in InvokeAwaitingCallbacks, which makes the
  // callback's contents visible to the thread that runs it.
  while (!awaitingCallbacks.compare_exchange_weak(raw->next, raw, std::memory_order_release,
                                                  std::memory_order_relaxed)) {
  }
}

void ThreadUtility::InvokeAwaitingCallbacks() {
  wasDispatched.store(true);
  Node* taken = awaitingCallbacks.exchange(nullptr, std::memory_order_acquire);
  std::vector<std::unique_ptr<Node>> inOrder;
  for (Node* node = taken; node != nullptr;) {
    Node* next = node->next;
    inOrder.emplace_back(node);
    node = next;
  }
  // Adding A, B, C leaves the chain C, B, A, and walking it backwards runs A, B, C. The whole
  // batch stays allocated until the last callback has returned.
  for (auto it = inOrder.rbegin(); it != inOrder.rend(); ++it) RunGuarded((*it)->callback);
}

std::thread ThreadUtility::RunMethodInThread(std::string methodName,
                                             std::function<void()> targetMethod,
                                             ResultCallback callback) {
  return std::thread([methodName = std::move(methodName), targetMethod = std::move(targetMethod),
                      callback = std::move(callback)] {
    // With an empty target the thread ends after the log line and the result callback is not
    // called.
    if (!targetMethod) {
      Log::Error("Target method passed to the thread is null");
      return;
    }
    RunWorker(methodName, targetMethod, callback, false);
  });
}

std::thread ThreadUtility::RunMethodInThreadAsync(std::string methodName,
                                                  std::function<std::future<void>()> targetMethod,
                                                  ResultCallback callback) {
  return std::thread([methodName = std::move(methodName), targetMethod = std::move(targetMethod),
                      callback = std::move(callback)] {
    if (!targetMethod) {
      Log::Error("Target method passed to the thread is null");
      return;
    }
    // get() blocks this worker until the future is ready and rethrows what the task stored, so a
    // cancellation reaches RunWorker's handlers. Capturing by reference works because RunWorker
    // calls the lambda before it returns.
    RunWorker(
        methodName, [&targetMethod] { targetMethod().get(); }, callback, true);
  });
}

}  // namespace Talvane::Utility
