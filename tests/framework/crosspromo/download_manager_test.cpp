// The bounded download manager: the concurrency limit, a re-requested waiting file moving
// ahead, a file answered from the cache inside the call (with both locks in play), and a
// failure that frees its slot without blocking the others.
#include <gtest/gtest.h>

#include "crosspromo_test_support.h"
#include "framework/crosspromo/AdQueue.h"

namespace Talvane::CrossPromo {
namespace {

using namespace testing;

AdDataPtr Element(const std::string& id) {
  auto element = std::make_shared<AdData>();
  element->internalIdentifier = id;
  element->remoteContentAssetUrl = VideoOf(id);
  return element;
}

TEST(AssetsDownloadManagerTest, FourthFileStartsWhenOneOfThreeEnds) {
  for (bool firstFails : {false, true}) {
    SCOPED_TRACE(firstFails ? "first fails" : "first succeeds");
    LogCapture log;
    ManualDownloader downloader;
    auto manager = std::make_shared<AssetsDownloadManager>(downloader.AsDownloader());
    for (const char* id : {"a", "b", "c", "d"}) {
      manager->QueueAssetDownload(VideoOf(id), true, Element(id), 2.f);
    }
    EXPECT_EQ(downloader.started, (std::vector<std::string>{VideoOf("a"), VideoOf("b"), VideoOf("c")}));
    EXPECT_TRUE(manager->IsQueued(VideoOf("d")));
    EXPECT_EQ(manager->ActiveDownloads(), 3);
    firstFails ? downloader.Fail(VideoOf("a")) : downloader.Succeed(VideoOf("a"));
    EXPECT_EQ(downloader.started.back(), VideoOf("d"));
    EXPECT_FALSE(manager->IsQueued(VideoOf("d")));
    EXPECT_EQ(manager->ActiveDownloads(), 3);
    EXPECT_EQ(log.Count("[CP] Could not download asset http://cdn/a.mp4"), firstFails ? 1 : 0);
  }
}

TEST(AssetsDownloadManagerTest, RequestingAWaitingFileAgainMovesItAhead) {
  ManualDownloader downloader;
  auto manager = std::make_shared<AssetsDownloadManager>(downloader.AsDownloader());
  manager->SetMaximumActiveDownloads(1);
  manager->QueueAssetDownload(VideoOf("x"), true, Element("x"), 2.f);  // takes the slot
  manager->QueueAssetDownload(VideoOf("y"), true, Element("y"), 2.f);
  manager->QueueAssetDownload(VideoOf("z"), true, Element("z"), 2.f);
  auto second = Element("z");
  manager->QueueAssetDownload(VideoOf("z"), true, second, 2.f);  // now at most 1
  downloader.Succeed(VideoOf("x"));
  ASSERT_EQ(downloader.started.size(), 2u);
  EXPECT_EQ(downloader.started[1], VideoOf("z"));
  downloader.Succeed(VideoOf("z"));
  // Both elements that asked for the file learn its path; one download served them.
  EXPECT_EQ(second->localContentAssetUrl(), "/cache/z.mp4");
  EXPECT_EQ(downloader.started.size(), 3u);
}

// The assets service answers a cached file inside the download call; the completion takes
// the request lock again while the queue asked for the file under its own lock.
TEST(AssetsDownloadManagerTest, CachedFileCompletesInsideTheCallWithoutDeadlock) {
  ManualDownloader downloader;
  downloader.cached[VideoOf("a")] = "/cache/a.mp4";
  downloader.cached[VideoOf("b")] = "/cache/b.mp4";
  auto manager = std::make_shared<AssetsDownloadManager>(downloader.AsDownloader());
  AdQueue queue("default", manager, nullptr);
  auto a = Element("a");
  auto b = Element("b");
  queue.Append(a);
  queue.Append(b);
  queue.StartDownloadingAssets(2);
  EXPECT_EQ(a->localContentAssetUrl(), "/cache/a.mp4");
  EXPECT_EQ(b->localContentAssetUrl(), "/cache/b.mp4");
  EXPECT_EQ(manager->ActiveDownloads(), 0);

  // A later queue (a new waterfall) with the same file is answered from the request.
  AdQueue next("default", manager, nullptr);
  auto again = Element("a");
  next.Append(again);
  next.StartDownloadingAssets(1);
  EXPECT_EQ(again->localContentAssetUrl(), "/cache/a.mp4");
  EXPECT_EQ(downloader.started.size(), 2u);
}

TEST(AssetsDownloadManagerTest, StopEmptiesTheQueueAndLetsRunningDownloadsFinish) {
  LogCapture log;
  ManualDownloader downloader;
  auto manager = std::make_shared<AssetsDownloadManager>(downloader.AsDownloader());
  manager->SetMaximumActiveDownloads(1);
  auto a = Element("a");
  manager->QueueAssetDownload(VideoOf("a"), true, a, 2.f);
  manager->QueueAssetDownload(VideoOf("b"), true, Element("b"), 2.f);
  manager->StopAllDownloads();
  EXPECT_FALSE(manager->IsQueued(VideoOf("b")));
  downloader.Succeed(VideoOf("a"));
  EXPECT_EQ(a->localContentAssetUrl(), "/cache/a.mp4");
  EXPECT_EQ(downloader.started.size(), 1u);
  EXPECT_EQ(log.Count("[CP] Received asset http://cdn/a.mp4 /cache/a.mp4"), 1);
  // The file that was waiting is not lost: asked for again, it is fetched.
  auto b = Element("b");
  EXPECT_EQ(manager->AttachElement(VideoOf("b"), true, b), AssetsDownloadManager::State::Unknown);
  manager->QueueAssetDownload(VideoOf("b"), true, b, 2.f);
  EXPECT_EQ(downloader.started, (std::vector<std::string>{VideoOf("a"), VideoOf("b")}));
}

// The owner letting the manager go while a completion runs (here: from the download the
// completion starts next) does not pull the manager from under that completion.
TEST(AssetsDownloadManagerTest, AManagerLetGoDuringACompletionLivesUntilItEnds) {
  std::shared_ptr<AssetsDownloadManager> manager;
  std::vector<AssetsDownloadManager::Succeeded> pending;
  std::vector<std::string> started;
  manager = std::make_shared<AssetsDownloadManager>(
      [&](const std::string& url, AssetsDownloadManager::Succeeded ok, AssetsDownloadManager::Failed) {
        started.push_back(url);
        if (url == VideoOf("b")) manager.reset();  // the owner goes
        pending.push_back(std::move(ok));
      });
  manager->SetMaximumActiveDownloads(1);
  std::weak_ptr<AssetsDownloadManager> watch = manager;
  auto a = Element("a");
  manager->QueueAssetDownload(VideoOf("a"), true, a, 2.f);
  manager->QueueAssetDownload(VideoOf("b"), true, Element("b"), 2.f);
  auto first = std::move(pending.front());
  first("/cache/a.mp4");  // completes a, starts b, whose start lets the manager go
  EXPECT_EQ(started, (std::vector<std::string>{VideoOf("a"), VideoOf("b")}));
  EXPECT_EQ(a->localContentAssetUrl(), "/cache/a.mp4");
  EXPECT_TRUE(watch.expired()) << "gone once the completion ended";
  pending.back()("/cache/b.mp4");  // late: nothing left to update
}

// A completion arriving after its manager is gone changes nothing.
TEST(AssetsDownloadManagerTest, LateCompletionAfterOwnerIsGone) {
  ManualDownloader downloader;
  auto manager = std::make_shared<AssetsDownloadManager>(downloader.AsDownloader());
  auto a = Element("a");
  manager->QueueAssetDownload(VideoOf("a"), true, a, 2.f);
  manager.reset();
  downloader.Succeed(VideoOf("a"));
  EXPECT_EQ(a->localContentAssetUrl(), "");
}

}  // namespace
}  // namespace Talvane::CrossPromo
