// The observer set under its lock: other threads register and unregister while the
// main thread switches languages; nobody deadlocks and every registration is balanced.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "localization_test_support.h"

namespace Talvane::Localization {
namespace {

struct Counting : ILanguageChangeObserver {
  std::atomic<int> changes{0}, registered{0}, unregistered{0};
  void OnRegisteredToLanguageChanges() override { ++registered; }
  void OnUnregisteredFromLanguageChanges() override { ++unregistered; }
  void OnLanguageChanged(const ILanguage&) override { ++changes; }
};

TEST(LocalizationObserversThreaded, RegisterAndUnregisterWhileNotifying) {
  auto service =
      testing::StartService(R"({"languages": [{"name": "English"}, {"name": "German"}]})");
  Counting steady;
  service->RegisterILanguageChangeObserver(steady);
  std::atomic<bool> stop{false};
  std::vector<Counting> churners(4);
  std::vector<std::thread> threads;
  for (Counting& churner : churners) {
    threads.emplace_back([&service, &churner, &stop] {
      while (!stop.load()) {
        service->RegisterILanguageChangeObserver(churner);
        service->UnregisterILanguageChangeObserver(churner);
      }
    });
  }
  // Switch at least kSwitches times, and on until every churner has registered a
  // few times while switches were going on (a loaded machine may start them late).
  constexpr int kSwitches = 400;
  std::vector<int> before;
  for (const Counting& churner : churners) before.push_back(churner.registered.load());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  auto churnedEnough = [&] {
    for (size_t i = 0; i < churners.size(); ++i) {
      if (churners[i].registered.load() - before[i] < 10) return false;
    }
    return true;
  };
  int switches = 0;
  while (switches < kSwitches || (!churnedEnough() && std::chrono::steady_clock::now() < deadline)) {
    service->SetActiveLanguage(std::string_view(switches % 2 ? "English" : "German"));
    ++switches;
  }
  stop = true;
  for (std::thread& t : threads) t.join();

  EXPECT_TRUE(churnedEnough());
  EXPECT_EQ(steady.changes.load(), switches);
  for (const Counting& churner : churners) {
    EXPECT_EQ(churner.registered.load(), churner.unregistered.load());
  }
  EXPECT_EQ(service->ObserverCount(), 1u);
}

}  // namespace
}  // namespace Talvane::Localization
