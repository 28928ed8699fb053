/*
 * Exercises the asynchronous reads and writes of FileUtility against a temporary cache directory.
 * The first test passes a dispatcher that queues each completion under a mutex, then runs the
 * queued work on the test thread. The second passes none, blocks the worker inside a completion
 * and lets another thread pile up requests behind it. StopAsyncWork has to come before the checks
 * on its results, since it waits for the pending work.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "framework/core/FileUtility.h"
#include "support/UniqueTempDir.h"

namespace Talvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The asynchronous forms do their work elsewhere and hand the result to the given queue.
TEST(FileUtilityAsync, ResultsArriveThroughTheDispatcher) {
  // The cache sits one level below the unique directory, so "../escape.txt" would land in
  // root.parent_path(), still inside what this test removes.
  const fs::path root = rampline::testing::MakeUniqueTempDir("rampline-files-async") / "cache";
  FileUtility::SetBaseDirectory(TargetDirectory::Cache, root.string());

  std::mutex mutex;
  std::condition_variable ready;
  std::deque<std::function<void()>> queue;
  auto dispatch = [&](std::function<void()> work) {
    std::lock_guard lock(mutex);
    queue.push_back(std::move(work));
    ready.notify_all();
  };
  // The lock is dropped before the work runs, so a completion could post again without deadlock.
  // An empty queue gives false after 5 s.
  auto drainOne = [&] {
    std::unique_lock lock(mutex);
    if (!ready.wait_for(lock, 5s, [&] { return !queue.empty(); })) return false;
    auto work = std::move(queue.front());
    queue.pop_front();
    lock.unlock();
    work();
    return true;
  };

  std::optional<bool> written;
  std::thread::id writtenOn;
  FileUtility::WriteTextFileAsync(
      "a/b.txt", "payload", TargetDirectory::Cache,
      [&](bool ok) {
        written = ok;
        writtenOn = std::this_thread::get_id();
      },
      dispatch);
  ASSERT_TRUE(drainOne());
  EXPECT_EQ(written, true);
  EXPECT_EQ(writtenOn, std::this_thread::get_id());

  // The outer optional tells whether the completion ran, the inner one whether the file could be
  // read.
  std::optional<std::optional<std::string>> read;
  FileUtility::ReadTextFileAsync(
      "a/b.txt", TargetDirectory::Cache,
      [&](std::optional<std::string> text) { read = std::move(text); }, dispatch);
  ASSERT_TRUE(drainOne());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, "payload");

  std::optional<bool> refused;
  FileUtility::WriteTextFileAsync(
      "../escape.txt", "x", TargetDirectory::Cache, [&](bool ok) { refused = ok; }, dispatch);
  ASSERT_TRUE(drainOne());
  EXPECT_EQ(refused, false);
  EXPECT_FALSE(fs::exists(root.parent_path() / "escape.txt"));
  fs::remove_all(root.parent_path());
}

// Every asynchronous operation runs on one worker: with the worker held by a slow
// operation, a burst of callers waits for room at 256 pending instead of starting a thread
// each, and stopping the work finishes everything already asked for before it returns.
TEST(FileUtilityAsync, OneBoundedWorkerFinishesItsWorkWhenStopped) {
  const fs::path root = rampline::testing::MakeUniqueTempDir("rampline-files-worker") / "cache";
  FileUtility::SetBaseDirectory(TargetDirectory::Cache, root.string());
  std::mutex mutex;
  std::condition_variable released;
  bool release = false;
  std::set<std::thread::id> threads;
  int done = 0;
  auto record = [&](bool ok) {
    std::lock_guard lock(mutex);
    threads.insert(std::this_thread::get_id());
    done += ok ? 1 : 0;
  };
  // Holds the worker inside this completion until `release` is set. The lock must go before
  // `record`, which takes the same non-recursive mutex.
  FileUtility::WriteTextFileAsync("hold.txt", "x", TargetDirectory::Cache, [&](bool ok) {
    std::unique_lock lock(mutex);
    released.wait(lock, [&] { return release; });
    lock.unlock();
    record(ok);
  });
  constexpr int kBurst = 300;
  std::atomic<int> asked{0};
  // Asking blocks once the queue is full, so it needs a thread of its own; the test thread must
  // stay free to set `release`.
  std::thread burst([&] {
    for (int i = 0; i < kBurst; ++i) {
      FileUtility::WriteTextFileAsync("f" + std::to_string(i) + ".txt", "y", TargetDirectory::Cache,
                                      record);
      // Counted only after the call returns, so a caller held at the bound is not included: of
      // 300, at least 44 remain unasked.
      ++asked;
    }
  });
  for (int waited = 0; waited < 200 && asked.load() < 256; ++waited)
    std::this_thread::sleep_for(10ms);
  std::this_thread::sleep_for(100ms);  // room for a caller that would get past the bound
  EXPECT_LE(asked.load(), 256);
  {
    std::lock_guard lock(mutex);
    release = true;
  }
  released.notify_all();
  // Joining first makes sure all 300 writes were asked for before the stop; with hold.txt that
  // gives 301 successes.
  burst.join();
  FileUtility::StopAsyncWork();
  {
    std::lock_guard lock(mutex);
    EXPECT_EQ(done, kBurst + 1);
    EXPECT_EQ(threads.size(), 1u);
  }
  EXPECT_TRUE(fs::exists(root / ("f" + std::to_string(kBurst - 1) + ".txt")));
  // A later operation starts the worker again.
  std::atomic<bool> again{false};
  FileUtility::WriteTextFileAsync("again.txt", "z", TargetDirectory::Cache,
                                  [&](bool ok) { again = ok; });
  FileUtility::StopAsyncWork();
  EXPECT_TRUE(again.load());
  fs::remove_all(root.parent_path());
}

}  // namespace
}  // namespace Talvane
