// The placement queue's rotation and prefetch, as a table of scripted runs: readiness,
// not-ready entries offered first once their files arrive, installed apps never fetched,
// impressions advancing the cursor, and a failed creative that must not stop the prefetch.
#include <gtest/gtest.h>

#include <sstream>

#include "crosspromo_test_support.h"
#include "framework/crosspromo/AdQueue.h"
#include "framework/crosspromo/LocalAdFilter.h"
#include "platform/InstalledApplications.h"

namespace Talvane::CrossPromo {
namespace {

using namespace testing;

struct InstalledApps {
  explicit InstalledApps(std::vector<std::string> names) {
    rampline::platform::SetInstalledApplications(std::move(names));
  }
  ~InstalledApps() { rampline::platform::SetInstalledApplications({}); }
};

// Steps: "get=ID" (the next ready element is ID; "-" for none), "imp" (an impression
// advances the queue), "ok:ID" / "fail:ID" (the download of ID's video ends).
struct RotationCase {
  const char* name;
  std::vector<std::string> apps;
  std::vector<std::string> installed;
  std::vector<std::string> cached;  // videos answered at once from the cache
  int adsDownloadedInAdvance;
  std::vector<std::string> steps;
  std::vector<std::string> downloadsStarted;  // ids, in order
};

TEST(AdQueueRotation, ScriptedRuns) {
  const RotationCase cases[] = {
      {"only the third is ready: it plays, the first two follow once downloaded",
       {"a", "b", "c"},
       {},
       {"c"},
       3,
       {"get=c", "ok:a", "imp", "get=a", "imp", "get=c", "ok:b", "get=b"},
       {"a", "b", "c"}},
      {"an installed app is never offered and its files never fetched",
       {"a", "b"},
       {"a"},
       {},
       2,
       {"get=-", "ok:b", "get=b", "imp", "get=b"},
       {"b"}},
      {"a failed creative is passed over by the next prefetch",
       {"a", "b", "c"},
       {},
       {},
       1,
       {"fail:a", "get=-", "imp", "ok:b", "get=b", "imp", "get=b"},
       {"a", "b", "c"}},
      {"an impression moves the cursor on and queues the next entry's files",
       {"a", "b", "c"},
       {},
       {"a"},
       1,
       {"get=a", "get=a", "imp", "get=a", "ok:b", "get=b"},
       {"a", "b"}},
      {"nothing ready yet: no element, and nothing recorded",
       {"a", "b"},
       {},
       {},
       1,
       {"get=-", "get=-", "ok:a", "get=a"},
       {"a"}},
  };
  for (const RotationCase& c : cases) {
    SCOPED_TRACE(c.name);
    InstalledApps installed(c.installed);
    ManualDownloader downloader;
    for (const auto& id : c.cached) downloader.cached[VideoOf(id)] = "/cache/" + id + ".mp4";
    auto downloads = std::make_shared<AssetsDownloadManager>(downloader.AsDownloader());
    AdQueue queue("default", downloads, std::make_shared<LocalAdFilter>());
    for (const auto& id : c.apps) {
      auto element = std::make_shared<AdData>();
      element->internalIdentifier = id;
      element->remoteContentAssetUrl = VideoOf(id);
      queue.Append(element);
    }
    queue.StartDownloadingAssets(c.adsDownloadedInAdvance);
    for (const std::string& step : c.steps) {
      SCOPED_TRACE(step);
      if (step.rfind("get=", 0) == 0) {
        auto element = queue.GetNextReadyQueueElement(false, true);
        EXPECT_EQ(element ? element->internalIdentifier : "-", step.substr(4));
      } else if (step == "imp") {
        queue.Advance();
      } else if (step.rfind("ok:", 0) == 0) {
        EXPECT_TRUE(downloader.Succeed(VideoOf(step.substr(3))));
      } else if (step.rfind("fail:", 0) == 0) {
        EXPECT_TRUE(downloader.Fail(VideoOf(step.substr(5))));
      }
    }
    std::vector<std::string> started;
    for (const auto& url : downloader.started) {
      started.push_back(url.substr(url.rfind('/') + 1, url.size() - url.rfind('/') - 5));
    }
    EXPECT_EQ(started, c.downloadsStarted);
  }
}

// Entries without the asset a unit requires are never ready, whatever is downloaded.
TEST(AdQueueRotation, RequiredAssetsMustExist) {
  ManualDownloader downloader;
  auto downloads = std::make_shared<AssetsDownloadManager>(downloader.AsDownloader());
  AdQueue queue("default", downloads, nullptr);
  auto videoOnly = std::make_shared<AdData>();
  videoOnly->internalIdentifier = "square";
  videoOnly->remoteContentAssetUrl = VideoOf("square");
  queue.Append(videoOnly);
  videoOnly->SetLocalAssetUrl(true, "/cache/square.mp4");
  EXPECT_TRUE(queue.IsNextAdAvailable(false, true));
  EXPECT_FALSE(queue.IsNextAdAvailable(true, true));  // no host page to show it in
}

// A failing package manager lets the app be shown.
TEST(LocalAdFilterTest, FailedQueryCountsAsShowable) {
  LocalAdFilter filter;
  rampline::platform::SetInstalledApplicationsQuery([](const std::string&) -> bool {
    throw rampline::platform::InstalledApplicationsQueryError("package manager gone");
  });
  EXPECT_TRUE(filter.CanShowAd({"com.other.game", "", "", "", ""}));
  rampline::platform::SetInstalledApplicationsQuery({});
  rampline::platform::SetInstalledApplications({"com.other.game"});
  EXPECT_FALSE(filter.CanShowAd({"com.other.game", "", "", "", ""}));
  rampline::platform::SetInstalledApplications({});
}

}  // namespace
}  // namespace Talvane::CrossPromo
