// The facade's events may be subscribed to and left from any thread while the main
// thread raises them.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "sdk/Tovik.h"

namespace rampline::sdk {
namespace {

TEST(TovikEvents, EightThreadsSubscribeWhileTheMainThreadRaises) {
  constexpr int kThreads = 8;
  constexpr int kRounds = 200;
  std::atomic<int> calls{0};
  std::atomic<bool> go{false};
  std::atomic<int> finished{0};
  std::vector<std::jthread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      while (!go) std::this_thread::yield();
      for (int i = 0; i < kRounds; ++i) {
        const int a = Tovik::VideoSuccessEvent.Subscribe([&calls] { ++calls; });
        const int b = Tovik::InitializationStartEvent.Subscribe([&calls] { ++calls; });
        Tovik::VideoSuccessEvent.Unsubscribe(a);
        Tovik::InitializationStartEvent.Unsubscribe(b);
      }
      ++finished;
    });
  }
  // One subscriber that stays: every raise reaches it.
  std::atomic<int> kept{0};
  const int keptToken = Tovik::VideoSuccessEvent.Subscribe([&kept] { ++kept; });
  go = true;
  int raises = 0;
  while (finished < kThreads) {
    Tovik::VideoSuccessEvent();
    Tovik::InitializationStartEvent();
    ++raises;
  }
  for (auto& t : threads) t.join();  // before the counts are read
  Tovik::VideoSuccessEvent.Unsubscribe(keptToken);
  EXPECT_EQ(kept, raises);
  EXPECT_EQ(Tovik::VideoSuccessEvent.Count(), 0u);
  EXPECT_EQ(Tovik::InitializationStartEvent.Count(), 0u);
}

}  // namespace
}  // namespace rampline::sdk
