// The observer set under its lock: other threads register and unregister while the
// main thread switches languages; nobody deadlocks and every registration is balanced.
#include <gtest/gtest.h>

#include <atomic>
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
  constexpr int kSwitches = 400;
  for (int i = 0; i < kSwitches; ++i) {
    service->SetActiveLanguage(std::string_view(i % 2 ? "English" : "German"));
  }
  stop = true;
  for (std::thread& t : threads) t.join();

  EXPECT_EQ(steady.changes.load(), kSwitches);
  for (const Counting& churner : churners) {
    EXPECT_EQ(churner.registered.load(), churner.unregistered.load());
    EXPECT_GT(churner.registered.load(), 0);
  }
  EXPECT_EQ(service->ObserverCount(), 1u);
}

}  // namespace
}  // namespace Talvane::Localization
