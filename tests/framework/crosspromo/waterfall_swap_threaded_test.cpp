// Waterfalls replace a controller's queues while readers rotate them and download
// completions arrive from another thread: readers keep the queues they took, elements
// stay alive for the requests that hold them, and the paths are read and written under
// one lock (ThreadSanitizer watches this test).
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "crosspromo_test_support.h"
#include "framework/crosspromo/EditorAdFilter.h"

namespace Talvane::CrossPromo {
namespace {

using namespace testing;

TEST(WaterfallSwapThreaded, ReadersDownloadsAndNewWaterfallsTogether) {
  std::mutex pendingMutex;
  std::vector<std::pair<std::string, AssetsDownloadManager::Succeeded>> pending;
  auto manager = std::make_shared<AssetsDownloadManager>(
      [&](const std::string& url, AssetsDownloadManager::Succeeded succeeded,
          AssetsDownloadManager::Failed) {
        std::lock_guard lock(pendingMutex);
        pending.emplace_back(url, std::move(succeeded));
      });
  manager->SetMaximumActiveDownloads(8);
  PlainController controller;
  controller.SetContext({manager, std::make_shared<EditorAdFilter>(), 2, {}});

  std::atomic<bool> stop{false};
  std::thread completions([&] {
    while (!stop) {
      std::vector<std::pair<std::string, AssetsDownloadManager::Succeeded>> batch;
      {
        std::lock_guard lock(pendingMutex);
        batch.swap(pending);
      }
      for (auto& [url, succeeded] : batch) succeeded("/cache" + url.substr(url.rfind('/')));
      std::this_thread::yield();
    }
  });
  std::thread waterfalls([&] {
    for (int round = 0; round < 200; ++round) {
      const std::string prefix = "r" + std::to_string(round % 7);
      controller.SetWaterfallsData({Entry(prefix + "a"), Entry(prefix + "b"), Entry(prefix + "c")});
    }
  });
  int seen = 0;
  for (int i = 0; i < 2000; ++i) {
    if (controller.IsAdAvailableForPlacement("default")) ++seen;
    controller.AdvanceQueue("default");
  }
  waterfalls.join();
  stop = true;
  completions.join();
  // Every download that started ends; the last waterfall's files all arrive.
  for (int drain = 0; drain < 10; ++drain) {
    std::vector<std::pair<std::string, AssetsDownloadManager::Succeeded>> batch;
    batch.swap(pending);
    for (auto& [url, succeeded] : batch) succeeded("/cache" + url.substr(url.rfind('/')));
  }
  EXPECT_EQ(manager->ActiveDownloads(), 0);
  EXPECT_EQ(manager->QueuedCount(), 0u);
  EXPECT_TRUE(controller.IsAdAvailableForPlacement("default")) << seen << " ready reads";
}

}  // namespace
}  // namespace Talvane::CrossPromo
