// The service against a local asset server (cpp-httplib on 127.0.0.1, a free port): what
// each content type leaves on disk, bad answers that leave nothing, version bumps, crash
// points of the write sequence, two loads of one variant, and cancelling.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <mutex>

#include "LocalHttpServer.h"
#include "assets_test_support.h"
#include "framework/assets/AssetMetadata.h"
#include "framework/assets/TemporaryResourceName.h"

namespace Talvane::Assets {
namespace {

using namespace testing;
using Code = AssetsRequestStatusCode;

class AssetServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Utility::ThreadUtility::RecordMainThread();
    Exceptions::SetThrowExceptions(true);
    png_ = PngBytes(6, 3);
    jpeg_ = JpegBytes(5, 4);
    auto& http = server_.server();
    auto serve = [this](const std::string& path, std::string type, const std::string* body) {
      server_.server().Get(path,
                           [this, type, body](const httplib::Request&, httplib::Response& res) {
                             ++hits_;
                             res.set_content(*body, type);
                           });
    };
    serve("/png/a.png", "image/png", &png_);
    serve("/jpeg/b.jpg", "image/jpeg", &jpeg_);
    serve("/gif/c.gif", "image/gif", &text_);
    serve("/mp4/d.mp4", "video/mp4", &text_);
    serve("/html/e.html", "text/html; charset=utf-8", &text_);
    serve("/other/f.bin", "application/x-other", &text_);
    http.Get("/404", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.status = 404;
    });
    http.Get("/500", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.status = 500;
      res.set_content("oops", "text/plain");
    });
    http.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      server_.Wait(3s);
      res.set_content(png_, "image/png");
    });
    http.Get("/truncated", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.set_content_provider(png_.size() + 1000, "image/png",
                               [this](size_t offset, size_t, httplib::DataSink& sink) {
                                 if (offset > 0) return false;  // the connection closes early
                                 sink.write(png_.data(), png_.size());
                                 return true;
                               });
    });
    // What the versioned address answers is switched by the test.
    http.Get("/versioned/v.png", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      std::lock_guard lock(mutex_);
      if (versionedFails_) {
        res.status = 500;
        return;
      }
      res.set_content(versionedBody_, versionedType_);
    });
    // Sends a little, then waits until released (or the server stops).
    http.Get("/hold/h.png", [this](const httplib::Request&, httplib::Response& res) {
      ++hits_;
      res.set_chunked_content_provider("image/png", [this](size_t offset, httplib::DataSink& sink) {
        if (offset == 0) {
          sink.write(png_.data(), 8);
          return true;
        }
        while (!released_ && server_.Wait(10ms)) {
        }
        if (!released_) return false;
        sink.write(png_.data() + 8, png_.size() - 8);
        sink.done();
        return true;
      });
    });
    server_.Start();
  }
  void TearDown() override {
    released_ = true;
    if (service_ && service_->IsInitialized()) service_->Deinitialize();
    server_.Stop();
    // Transfers still ending hand their last events to the main thread.
    RunUntil([] { return false; }, nullptr, 50ms);
    Exceptions::SetThrowExceptions(false);
  }

  std::string Node(int timeoutMs = 60000) const {
    return R"({"timeout": )" + std::to_string(timeoutMs) + R"(, "serverConfig": {"url": ")" +
           server_.Url("/") + R"("}, "resources": [
      {"identifier": "logo", "defaultVariant": {"serverRelativePath": "/png/a.png"}},
      {"identifier": "held", "defaultVariant": {"serverRelativePath": "hold/h.png"}}]})";
  }
  AssetsService& Start(int timeoutMs = 60000,
                       std::shared_ptr<IAssetFileOperations> files = nullptr) {
    if (service_ && service_->IsInitialized()) service_->Deinitialize();
    service_ = StartAssetsService(Node(timeoutMs), &clock_, std::move(files));
    return *service_;
  }

  struct Outcome {
    bool done = false;
    bool succeeded = false;
    std::shared_ptr<IAssetFileDownloadRequest> request;
    float lastProgress = 0.f;
  };
  // Downloads a temporary resource and waits for its answer.
  Outcome DownloadTemporary(const std::string& url, std::uint32_t version) {
    auto outcome = std::make_shared<Outcome>();
    service_->DownloadTemporaryResource(
        url, version, [outcome](float p) { outcome->lastProgress = p; },
        [outcome](std::shared_ptr<IAssetFileDownloadRequest> r) {
          outcome->done = outcome->succeeded = true;
          outcome->request = std::move(r);
        },
        [outcome](std::shared_ptr<IAssetFileDownloadRequest> r) {
          outcome->done = true;
          outcome->request = std::move(r);
        });
    EXPECT_TRUE(RunUntil([&] { return outcome->done; }, service_.get())) << url;
    return *outcome;
  }
  static std::string Base(const std::string& url) { return "Temp/" + TemporaryResourceName(url); }

  Talvane::Testing::LocalHttpServer server_;
  AssetsDirectory dir_;
  FakeClock clock_;
  std::shared_ptr<AssetsService> service_;
  std::string png_, jpeg_, text_ = "<p>body</p>";
  std::atomic<int> hits_{0};
  std::atomic<bool> released_{false};
  std::mutex mutex_;
  bool versionedFails_ = false;
  std::string versionedBody_;
  std::string versionedType_ = "image/png";
};

TEST_F(AssetServerTest, EachContentTypeBecomesItsFileAndIsServedFromDiskNextTime) {
  Start();
  struct Case {
    const char* path;
    const char* extension;
  };
  const std::vector<Case> cases = {{"/png/a.png", ".png"},    {"/jpeg/b.jpg", ".jpg"},
                                   {"/gif/c.gif", ".gif"},    {"/mp4/d.mp4", ".mp4"},
                                   {"/html/e.html", ".html"}, {"/other/f.bin", ""}};
  std::set<std::string> expected;
  for (const Case& c : cases) {
    const std::string url = server_.Url(c.path);
    const Outcome outcome = DownloadTemporary(url, 1);
    ASSERT_TRUE(outcome.succeeded) << c.path << ": " << outcome.request->Error();
    EXPECT_EQ(outcome.request->StatusCode(), Code::Success);
    EXPECT_EQ(outcome.request->DownloadedFileLocation(),
              (dir_.Data() / (Base(url) + c.extension)).string());
    EXPECT_EQ(outcome.request->relativeSavePath(), Base(url) + c.extension);
    expected.insert(Base(url) + c.extension);
    expected.insert(Base(url) + ".meta");
    const auto meta =
        AssetMetadata::Parse(AssetsDirectory::Read(dir_.Data() / (Base(url) + ".meta")));
    ASSERT_TRUE(meta) << c.path;
    EXPECT_EQ(meta->fileVersion, 1u);
    EXPECT_EQ(meta->fileExtension, c.extension);
  }
  EXPECT_EQ(dir_.DataFiles(), expected);
  EXPECT_EQ(AssetsDirectory::Read(dir_.Data() / (Base(server_.Url("/png/a.png")) + ".png")), png_);

  // The server is gone: every second request is answered from the cache, at once.
  server_.Stop();
  const int hits = hits_;
  for (const Case& c : cases) {
    bool answered = false;
    float progress = 0.f;
    service_->DownloadTemporaryResource(
        server_.Url(c.path), 1, [&](float p) { progress = p; },
        [&](std::shared_ptr<IAssetFileDownloadRequest> r) {
          answered = r->IsDone() && r->IsSuccessful();
        },
        {});
    EXPECT_TRUE(answered) << c.path;
    EXPECT_EQ(progress, 1.f);
  }
  EXPECT_EQ(hits_, hits);
  auto texture = service_->LoadTemporaryTexture(server_.Url("/png/a.png"), 1);
  ASSERT_TRUE(texture->IsSuccessful());
  EXPECT_EQ(texture->LoadedTexture->width, 6);
}

TEST_F(AssetServerTest, BadAnswersLeaveNoFileAndNoMeta) {
  Start(400);
  struct Case {
    const char* path;
    int status;
  };
  for (const Case& c :
       {Case{"/404", Code::BadWebRequest}, Case{"/500", Code::ServerError},
        Case{"/truncated", Code::UnknownError}, Case{"/slow", Code::UnknownError}}) {
    const Outcome outcome = DownloadTemporary(server_.Url(c.path), 1);
    ASSERT_TRUE(outcome.done) << c.path;
    EXPECT_FALSE(outcome.succeeded) << c.path;
    EXPECT_EQ(outcome.request->StatusCode(), c.status)
        << c.path << ": " << outcome.request->Error();
    EXPECT_FALSE(outcome.request->Error().empty()) << c.path;
    EXPECT_TRUE(dir_.DataFiles().empty()) << c.path;
  }
  // An empty address fails at once, without a request.
  bool failed = false;
  service_->DownloadTemporaryResource(
      "", 1, {}, {}, [&](std::shared_ptr<IAssetFileDownloadRequest> r) { failed = r == nullptr; });
  EXPECT_TRUE(failed);
}

// A cache folder that is a link leading out of the data folder is refused: no request reaches
// the server and nothing is written through the link, for a temporary file and a configured
// resource alike.
TEST_F(AssetServerTest, ACacheFolderLinkedOutsideMeansNoDownload) {
  const fs::path outside = dir_.Root() / "outside";
  fs::create_directories(outside);
  fs::create_directory_symlink(outside, dir_.Data() / "Temp");
  fs::create_directory_symlink(outside, dir_.Data() / "AssetBundles");
  Start();
  const Outcome outcome = DownloadTemporary(server_.Url("/png/a.png"), 1);
  ASSERT_TRUE(outcome.done);
  EXPECT_FALSE(outcome.succeeded);
  bool failed = false;
  service_->DownloadResource("logo", {}, {},
                             [&](std::shared_ptr<IAssetFileDownloadRequest>) { failed = true; });
  EXPECT_TRUE(RunUntil([&] { return failed; }, service_.get()));
  EXPECT_EQ(hits_, 0);
  EXPECT_TRUE(fs::is_empty(outside));
}

// The temporary files keep within their budget (1 MiB here, files of 400 KiB): a new file
// evicts the least recently used ones not in use in this run; when the files in use leave no
// room, or the file alone is larger than the budget, it is refused with a log line.
TEST_F(AssetServerTest, TemporaryFilesKeepWithinTheirBudget) {
  const std::string block(400u << 10, 'x');
  const std::string large(3u << 19, 'y');  // 1.5 MiB
  server_.server().Get(R"(/sized/(\w+)\.png)", [&](const httplib::Request& req,
                                                    httplib::Response& res) {
    ++hits_;
    res.set_content(req.matches[1] == "large" ? large : block, "image/png");
  });
  const std::string node = R"({"temporaryResourcesBudgetMegabytes": 1})";
  auto url = [&](const char* name) { return server_.Url(std::string("/sized/") + name + ".png"); };
  auto data = [&](const char* name) { return dir_.Data() / (Base(url(name)) + ".png"); };
  service_ = StartAssetsService(node, &clock_);
  ASSERT_TRUE(DownloadTemporary(url("a"), 1).succeeded);
  ASSERT_TRUE(DownloadTemporary(url("b"), 1).succeeded);
  // A later run: "a" was used longest ago; neither is in use yet.
  service_->Deinitialize();
  const auto now = std::chrono::system_clock::now();
  DiskFileOperations::Shared()->SetAccessTime(data("a").string(), now - 2h);
  DiskFileOperations::Shared()->SetAccessTime(data("b").string(), now - 1h);
  service_ = StartAssetsService(node, &clock_);
  LogCapture log;
  ASSERT_TRUE(DownloadTemporary(url("c"), 1).succeeded);
  EXPECT_FALSE(fs::exists(data("a")));
  EXPECT_TRUE(fs::exists(data("b")));
  ASSERT_TRUE(DownloadTemporary(url("d"), 1).succeeded);
  EXPECT_FALSE(fs::exists(data("b")));
  // "c" and "d" are in use: no room for "e".
  const Outcome refused = DownloadTemporary(url("e"), 1);
  EXPECT_FALSE(refused.succeeded);
  EXPECT_EQ(refused.request->StatusCode(), Code::NoSpaceOnDisk);
  EXPECT_EQ(log.Count("do not fit the cache budget of 1048576 bytes"), 1) << log.All();
  const Outcome tooLarge = DownloadTemporary(url("large"), 1);
  EXPECT_FALSE(tooLarge.succeeded);
  EXPECT_EQ(dir_.DataFiles(), (std::set<std::string>{Base(url("c")) + ".png", Base(url("c")) + ".meta",
                                                     Base(url("d")) + ".png", Base(url("d")) + ".meta"}));
}

// A newer version replaces the cached file; when its download fails, or brings another type,
// exactly the expected files remain (never the old data under a name nothing refers to).
TEST_F(AssetServerTest, VersionBumpsLeaveExactlyTheExpectedFiles) {
  Start();
  const std::string url = server_.Url("/versioned/v.png");
  const std::string base = Base(url);
  versionedBody_ = png_;
  ASSERT_TRUE(DownloadTemporary(url, 1).succeeded);
  EXPECT_EQ(dir_.DataFiles(), (std::set<std::string>{base + ".png", base + ".meta"}));

  versionedFails_ = true;
  EXPECT_FALSE(DownloadTemporary(url, 2).succeeded);
  EXPECT_TRUE(dir_.DataFiles().empty());

  versionedFails_ = false;
  ASSERT_TRUE(DownloadTemporary(url, 1).succeeded);
  {
    std::lock_guard lock(mutex_);
    versionedBody_ = jpeg_;
    versionedType_ = "image/jpeg";
  }
  const Outcome bumped = DownloadTemporary(url, 2);
  ASSERT_TRUE(bumped.succeeded);
  EXPECT_EQ(dir_.DataFiles(), (std::set<std::string>{base + ".jpg", base + ".meta"}));
  EXPECT_EQ(AssetsDirectory::Read(dir_.Data() / (base + ".jpg")), jpeg_);
  EXPECT_TRUE(service_->IsTemporaryResourceUpToDate(url, 2));
  EXPECT_EQ(*service_->GetCachedTemporaryResourcePath(url),
            (dir_.Data() / (base + ".jpg")).string());

  // A meta whose data file is gone is not cached: the file comes again.
  fs::remove(dir_.Data() / (base + ".jpg"));
  const int hits = hits_;
  ASSERT_TRUE(DownloadTemporary(url, 2).succeeded);
  EXPECT_EQ(hits_, hits + 1);
}

// The write sequence stopped after each of its steps (nothing reaches the disk afterwards),
// then a restart: the cache serves the old version with the old data, the new version with
// the new data, or nothing, and holds no other file.
TEST_F(AssetServerTest, ACrashAtAnyStepOfTheWriteSequenceLeavesAConsistentCache) {
  const std::string url = server_.Url("/versioned/v.png");
  const std::string base = Base(url);
  std::set<std::string> outcomes;
  for (int step = 0; step <= 5; ++step) {
    {
      std::lock_guard lock(mutex_);
      versionedBody_ = png_;
      versionedType_ = "image/png";
    }
    Start();
    ASSERT_TRUE(DownloadTemporary(url, 1).succeeded);
    {
      std::lock_guard lock(mutex_);
      versionedBody_ = jpeg_;
      versionedType_ = "image/jpeg";
    }
    auto crashing = std::make_shared<CrashingFileOperations>();
    crashing->crashAfter = step;
    Start(60000, crashing);
    DownloadTemporary(url, 2);
    service_->Deinitialize();

    Start();  // the restart, on the real file system
    const std::set<std::string> files = dir_.DataFiles();
    if (service_->IsTemporaryResourceUpToDate(url, 2)) {
      outcomes.insert("new");
      EXPECT_EQ(files, (std::set<std::string>{base + ".jpg", base + ".meta"})) << step;
      EXPECT_EQ(AssetsDirectory::Read(dir_.Data() / (base + ".jpg")), jpeg_) << step;
    } else if (service_->IsTemporaryResourceUpToDate(url, 1)) {
      outcomes.insert("old");
      EXPECT_EQ(files, (std::set<std::string>{base + ".png", base + ".meta"})) << step;
      EXPECT_EQ(AssetsDirectory::Read(dir_.Data() / (base + ".png")), png_) << step;
    } else {
      outcomes.insert("none");
      EXPECT_TRUE(files.empty()) << step;
    }
    service_->DeleteTemporaryResource(url);
  }
  // The sequence has steps where the old version survives and ends with the new one.
  EXPECT_TRUE(outcomes.contains("old"));
  EXPECT_TRUE(outcomes.contains("new"));
}

TEST_F(AssetServerTest, AFullDiskWhileWritingTheMetaLeavesNothing) {
  auto full = std::make_shared<CrashingFileOperations>();
  full->failWritesWith = ENOSPC;
  Start(60000, full);
  LogCapture log;
  const Outcome outcome = DownloadTemporary(server_.Url("/png/a.png"), 1);
  EXPECT_FALSE(outcome.succeeded);
  EXPECT_EQ(outcome.request->StatusCode(), Code::NoSpaceOnDisk);
  EXPECT_EQ(log.Count("Could not create meta file for asset '"), 1);
  EXPECT_TRUE(dir_.DataFiles().empty());
}

TEST_F(AssetServerTest, ConfiguredResourceDownloadsLoadsAndSurvivesARestart) {
  Start();
  std::vector<float> progress;
  int ended = 0;
  auto request = service_->LoadTexture(
      "logo", [&](TextureRequest&) { ++ended; },
      [&](TextureRequest& r) { progress.push_back(r.Progress()); });
  EXPECT_EQ(request->State(), AssetRequestState::Downloading);
  EXPECT_TRUE(service_->IsDownloadingResource("logo"));
  EXPECT_EQ(service_->GetCurrentDownloadRequest("logo"), request);
  ASSERT_TRUE(RunUntil([&] { return request->IsDone(); }, service_.get()));
  ASSERT_TRUE(request->IsSuccessful()) << request->Error();
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(progress.back(), 1.f);
  EXPECT_EQ(request->LoadedTexture->width, 6);
  EXPECT_FALSE(service_->IsDownloadingResource("logo"));
  EXPECT_EQ(dir_.DataFiles(),
            (std::set<std::string>{"AssetBundles/logo.png", "AssetBundles/logo.meta"}));

  // Its data file carries the type's extension; the start-up keeps it all the same.
  server_.Stop();
  Start();
  EXPECT_EQ(dir_.DataFiles(),
            (std::set<std::string>{"AssetBundles/logo.png", "AssetBundles/logo.meta"}));
  EXPECT_TRUE(service_->IsResourceUpToDate("logo"));
  EXPECT_EQ(service_->GetCachedResourcePath("logo"),
            (dir_.Data() / "AssetBundles/logo.png").string());
  auto again = service_->LoadTexture("logo");
  EXPECT_TRUE(again->IsSuccessful());
  bool downloaded = false;
  service_->DownloadResource("logo", {}, [&](std::shared_ptr<IAssetFileDownloadRequest> r) {
    downloaded = r->IsSuccessful();
  });
  EXPECT_TRUE(downloaded);
}

TEST_F(AssetServerTest, ASecondLoadOfAVariantBeingDownloadedFailsAtOnce) {
  Start();
  auto first = service_->LoadTexture("held");
  auto second = service_->LoadTexture("held");
  ASSERT_TRUE(second->IsDone());
  EXPECT_EQ(second->StatusCode(), Code::AlreadyDownloading);
  EXPECT_EQ(second->Error(),
            "Another request is already downloading the resource variant. Check if any request "
            "is downloading the variant before starting the download. ");
  bool refused = false;
  service_->DownloadResource("held", {}, {}, [&](std::shared_ptr<IAssetFileDownloadRequest> r) {
    refused = r->StatusCode() == Code::AlreadyDownloading;
  });
  EXPECT_TRUE(refused);
  EXPECT_FALSE(first->IsDone());
  released_ = true;
  ASSERT_TRUE(RunUntil([&] { return first->IsDone(); }, service_.get()));
  EXPECT_TRUE(first->IsSuccessful()) << first->Error();
}

// A cancelled request ends once, with 499; the transfer's own end (401) only cleans up and
// clears the variant's mark.
TEST_F(AssetServerTest, CancellingWhileDownloadingEndsTheRequestOnce) {
  for (bool throughService : {false, true}) {
    Start();
    int ended = 0;
    auto request = service_->LoadTexture("held", [&](TextureRequest&) { ++ended; });
    ASSERT_TRUE(RunUntil([&] { return hits_ > 0 && request->Progress() >= 0.f; }, service_.get()));
    if (throughService) {
      service_->CancelDownload("logo");  // not running: a warning only
      service_->CancelDownload("held");
    } else {
      request->CancelDownload();
    }
    EXPECT_TRUE(request->IsDone());
    EXPECT_EQ(request->StatusCode(), Code::ClientClosedRequest);
    EXPECT_EQ(request->Error(), "Client closed the request.");
    EXPECT_EQ(ended, 1);
    ASSERT_TRUE(RunUntil([&] { return !service_->IsDownloadingResource("held"); }, service_.get()));
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(request->StatusCode(), Code::ClientClosedRequest);
    EXPECT_TRUE(dir_.DataFiles().empty());
    hits_ = 0;
  }
}

}  // namespace
}  // namespace Talvane::Assets
