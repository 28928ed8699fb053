/*
 * Checks that the asynchronous file calls deliver their results through a caller-supplied
 * dispatcher and not directly. The dispatcher queues each completion under a mutex, and the test
 * thread takes one at a time and runs it, so the captured results are written and read on the same
 * thread.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "framework/core/FileUtility.h"
#include "support/UniqueTempDir.h"

namespace Talvane {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The asynchronous forms do their work elsewhere and hand the result to the given queue.
TEST(FileUtilityAsync, ResultsArriveThroughTheDispatcher) {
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
  auto drainOne = [&] {
    std::unique_lock lock(mutex);
    // The predicate covers work queued before the wait began, and the limit turns a lost
    // completion into a failed test instead of a hang.
    if (!ready.wait_for(lock, 5s, [&] { return !queue.empty(); })) return false;
    auto work = std::move(queue.front());
    queue.pop_front();
    // The callback runs unlocked, since one that dispatched more work would lock the same mutex
    // again.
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

  // The outer optional tells whether the callback ran, the inner one whether the read succeeded.
  std::optional<std::optional<std::string>> read;
  FileUtility::ReadTextFileAsync(
      "a/b.txt", TargetDirectory::Cache,
      [&](std::optional<std::string> text) { read = std::move(text); }, dispatch);
  ASSERT_TRUE(drainOne());
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, "payload");

  std::optional<bool> refused;
  // A refused path still reports through the callback, with false.
  FileUtility::WriteTextFileAsync(
      "../escape.txt", "x", TargetDirectory::Cache, [&](bool ok) { refused = ok; }, dispatch);
  ASSERT_TRUE(drainOne());
  EXPECT_EQ(refused, false);
  EXPECT_FALSE(fs::exists(root.parent_path() / "escape.txt"));
  fs::remove_all(root.parent_path());
}

}  // namespace
}  // namespace Talvane
