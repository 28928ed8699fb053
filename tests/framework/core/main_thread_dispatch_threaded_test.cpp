// Work posted from worker threads runs on the main thread at the next dispatch, in the
// order each thread posted it; the logger takes log calls from workers while the main
// thread swaps its configuration.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineLog.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/core/ReflectionUtility.h"
#include "framework/core/ThreadUtility.h"

using Talvane::Utility::ThreadUtility;

// Each callback appends its loop index to the vector of the thread that posted it, so a vector
// reading 0 to 499 shows that nothing was lost, doubled or reordered. No order between different
// threads is checked.
TEST(MainThreadDispatch, EightThreadsPostAndTheMainThreadRunsAllInOrder) {
  ThreadUtility::RecordMainThread();
  // Runs whatever is still queued in this process, so that the counts below start from an empty
  // queue.
  ThreadUtility::InvokeAwaitingCallbacks();
  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  std::vector<std::vector<int>> seen(kThreads);  // touched on the main thread only
  std::atomic<int> wrongThread{0};
  // Holds the workers back until all eight exist. Without it the first could finish its 500 posts
  // before the last one starts, and the posts would hardly overlap.
  std::atomic<bool> go{false};
  std::vector<std::thread> workers;
  for (int t = 0; t < kThreads; ++t) {
    workers.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) {
        // t and i are copied because the callback may run after the loop has moved on. The rest is
        // captured by reference, which holds because the queue is drained before this test's
        // locals go away.
        ThreadUtility::ExecuteOnMainThread([&, t, i] {
          if (!ThreadUtility::IsMainThread()) ++wrongThread;
          seen[t].push_back(i);
        });
      }
    });
  }
  go = true;
  // Drain while the workers post, as the frame host does once a frame.
  auto total = [&] {
    std::size_t n = 0;
    for (const auto& s : seen) n += s.size();
    return n;
  };
  // Bounds the wait: if a callback were lost, the total would never reach 8 * 500 = 4000. After 20
  // seconds the loop ends and the size checks report the shortfall.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (total() < kThreads * kPerThread && std::chrono::steady_clock::now() < deadline) {
    ThreadUtility::InvokeAwaitingCallbacks();
    std::this_thread::yield();
  }
  // Join before the last drain: once the workers have ended no post can arrive, so that one call
  // takes everything left, even when the loop stopped at the deadline.
  for (auto& w : workers) w.join();
  ThreadUtility::InvokeAwaitingCallbacks();
  EXPECT_EQ(wrongThread.load(), 0);
  for (int t = 0; t < kThreads; ++t) {
    // Must stop the test on a mismatch, since the next loop indexes up to kPerThread - 1.
    ASSERT_EQ(seen[t].size(), static_cast<std::size_t>(kPerThread)) << t;
    for (int i = 0; i < kPerThread; ++i) ASSERT_EQ(seen[t][i], i) << "thread " << t;
  }
}

TEST(MainThreadDispatch, MainThreadRunsAtOnceAndWorkerWaitsForTheNextFrame) {
  ThreadUtility::RecordMainThread();
  ThreadUtility::InvokeAwaitingCallbacks();
  // A plain int is enough here, because the callback runs on this same thread, inside the call
  // that passes it.
  int ranNow = 0;
  ThreadUtility::ExecuteOnMainThread([&] { ++ranNow; });
  EXPECT_EQ(ranNow, 1);
  std::atomic<int> ran{0};
  std::thread worker([&] { ThreadUtility::ExecuteOnMainThread([&] { ++ran; }); });
  // After the join the post has certainly been made, so a count of 0 means the callback is waiting
  // in the queue, not that the worker was late.
  worker.join();
  EXPECT_EQ(ran.load(), 0);
  // Callbacks queued while the dispatcher runs wait for the next call.
  ThreadUtility::InvokeAwaitingCallbacks();
  EXPECT_EQ(ran.load(), 1);
}

// A callback that throws is reported to the exception policy's listeners and the log; the
// callbacks after it in the same batch still run, and nothing escapes the dispatcher.
TEST(MainThreadDispatch, ThrowingCallbackIsReportedAndTheBatchGoesOn) {
  ThreadUtility::RecordMainThread();
  ThreadUtility::InvokeAwaitingCallbacks();
  std::vector<std::string> reported;
  auto token = Talvane::Exceptions::WouldThrow.Subscribe(
      [&reported](const std::exception& e) { reported.push_back(e.what()); });
  std::vector<std::string> errors;
  // Only the Error level is collected, so messages of other levels cannot disturb the count of two
  // at the end.
  const int logToken = rampline::engine::EngineLog::Subscribe([&errors](const auto& e) {
    if (e.level == rampline::engine::LogLevel::Error) errors.push_back(e.message);
  });
  std::vector<int> ran;
  // Posted from a worker because on the main thread each callback would run at once and form no
  // batch. A single worker also fixes the order: 1, the two throws, then 4.
  std::thread worker([&] {
    ThreadUtility::ExecuteOnMainThread([&] { ran.push_back(1); });
    ThreadUtility::ExecuteOnMainThread([] { throw std::runtime_error("callback two failed"); });
    // An int is not a std::exception and has no what(), so it adds an error line to the log but
    // nothing to the listeners: reported ends with one entry, errors with two.
    ThreadUtility::ExecuteOnMainThread([] { throw 7; });
    ThreadUtility::ExecuteOnMainThread([&] { ran.push_back(4); });
  });
  worker.join();
  EXPECT_NO_THROW(ThreadUtility::InvokeAwaitingCallbacks());
  // Both subscriptions write to vectors local to this test, so they are removed before those
  // vectors go out of scope.
  Talvane::Exceptions::WouldThrow.Unsubscribe(token);
  rampline::engine::EngineLog::Unsubscribe(logToken);
  EXPECT_EQ(ran, (std::vector<int>{1, 4}));
  EXPECT_EQ(reported, std::vector<std::string>{"callback two failed"});
  const auto named = std::count_if(errors.begin(), errors.end(), [](const std::string& line) {
    return line.find("callback two failed") != std::string::npos;
  });
  EXPECT_EQ(named, 1);
  EXPECT_EQ(errors.size(), 2u);
}

namespace {

// The count is static because the configuration names this class by type and the test never holds
// an instance to ask. Both overloads add to it, so a message counts whether or not it comes with a
// context.
class CountingOutput : public Talvane::FilteredLogger::ILoggerOutput {
 public:
  static std::atomic<int>& Count() {
    static std::atomic<int> count{0};
    return count;
  }
  void Log(std::string_view, std::uint32_t, Talvane::Severity,
           const Talvane::LogContext&) override {
    ++Count();
  }
  void Log(std::string_view, std::uint32_t, Talvane::Severity) override { ++Count(); }
};

class SwapConfig : public Talvane::FilteredLogger::ILoggerOutputConfig {
 public:
  // Points into this object, so the configuration has to outlive any use of the rules; the test
  // keeps its own shared_ptr until the end.
  const std::vector<Talvane::FilteredLogger::CategoryConfig>* Categories() override {
    return &rules_;
  }
  Talvane::Severity TypeFilter() const override { return Talvane::FilteredLogger::kAcceptAllMask; }
  const Talvane::TypeInfo* OutputProviderType() const override {
    // Registers the class on request and hands out the address of the resulting type entry, so the
    // test needs no separate registration step.
    return &Talvane::ReflectionUtility::Register<CountingOutput,
                                                 Talvane::FilteredLogger::ILoggerOutput>();
  }
  bool DisableBuiltInOutput() const override { return true; }

 private:
  std::vector<Talvane::FilteredLogger::CategoryConfig> rules_{
      {"Nowhere", Talvane::Severity::None, 0}};
};

}  // namespace

TEST(LoggerThreads, WorkersLogWhileTheMainThreadSwapsConfigurations) {
  Talvane::FilteredLogger::Logger logger;
  logger.SetAutogenerateCategories(true);
  auto config = std::make_shared<SwapConfig>();
  logger.AddConfig(config);
  std::atomic<bool> stop{false};
  std::atomic<int> workersLogging{0};
  std::vector<std::thread> workers;
  constexpr int kWorkers = 4;
  for (int t = 0; t < kWorkers; ++t) {
    workers.emplace_back([&] {
      // Makes each worker add itself to workersLogging once, after both forms of Log have
      // returned, so that number counts threads and not messages.
      bool counted = false;
      while (!stop.load()) {
        logger.Log("from a worker", 0, Talvane::Severity::Warning);
        logger.Log([] { return std::string("built"); }, 0, Talvane::Severity::Error);
        if (!counted) {
          counted = true;
          ++workersLogging;
        }
      }
    });
  }
  // On a loaded machine the workers may start late: the swaps go on until every worker has
  // logged during them and our output has received some of it, however long that takes.
  const int countBefore = CountingOutput::Count().load();
  const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  // All three conditions must be met to finish: with 300 swaps done and 100 messages received, the
  // loop still goes on if only three of the four workers have logged.
  for (int i = 0; i < 300 || workersLogging.load() < kWorkers ||
                  CountingOutput::Count().load() - countBefore < 100;
       ++i) {
    // Leaves by break, so the threads are still stopped and joined; the expectations after the
    // join then report what was not reached.
    if (std::chrono::steady_clock::now() > giveUp) break;
    // Between these two calls the logger is without this configuration, and workers may log at
    // just that moment.
    logger.RemoveConfig(config);
    logger.AddConfig(config);
    // The first 300 swaps run without pause to collide with the workers as often as possible;
    // later ones give up the processor so that late workers can get going.
    if (i >= 300) std::this_thread::yield();
  }
  // The workers loop until this is set, and they use the logger by reference, so they must be
  // stopped and joined before it is destroyed.
  stop = true;
  for (auto& w : workers) w.join();
  EXPECT_EQ(workersLogging.load(), kWorkers);
  // Every configuration the workers saw accepted the messages (the built-in one or ours).
  EXPECT_EQ(logger.OutputConfigurations().size(), 1u);
  EXPECT_GE(CountingOutput::Count().load() - countBefore, 100);
}

TEST(WorkerThreads, ResultTextsNameHowTheTargetEnded) {
  struct Case {
    const char* name;
    std::function<void()> target;
    bool asynchronous;
    const char* result;
  };
  const Case cases[] = {
      {"Fine", [] {}, false, "Success"},
      {"Broken", [] { throw std::runtime_error("bad"); }, false, "Unexpected error"},
      {"Cancelled", [] { throw Talvane::Utility::TaskCanceledException(); }, true,
       "Async task cancelled."},
      {"AsyncBroken", [] { throw std::runtime_error("bad"); }, true, "Unexpected error"},
  };
  for (const Case& c : cases) {
    std::string result;
    // The deferred launch starts no thread of its own: the target runs when the returned future is
    // waited for, and what it throws comes out of the future's get().
    std::thread worker =
        c.asynchronous
            ? ThreadUtility::RunMethodInThreadAsync(
                  c.name, [&c] { return std::async(std::launch::deferred, [&c] { c.target(); }); },
                  [&result](const std::string& text) { result = text; })
            : ThreadUtility::RunMethodInThread(
                  c.name, c.target, [&result](const std::string& text) { result = text; });
    // Also orders the threads: a result written on the worker is complete and visible here, so a
    // plain string needs no lock.
    worker.join();
    EXPECT_EQ(result, c.result) << c.name;
  }
}
