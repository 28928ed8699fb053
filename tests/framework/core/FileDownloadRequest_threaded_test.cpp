/*
 * Downloads files from a local HTTP server and checks the events raised, the status code, the
 * error text and what is left on disk. The fixture gives each test a fresh download directory and
 * a server whose routes answer steadily, slowly, with an error or not at all. A test creates a
 * request, sets its options, attaches an Observed and only then starts it, since events can come
 * from another thread as soon as it runs. Results are read after "executed", the last event of a
 * request. One test sends the events through the main-thread queue instead of raising them
 * directly.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "LocalHttpServer.h"
#include "framework/core/FileDownloadRequest.h"
#include "framework/core/ThreadUtility.h"

namespace Talvane::Network {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using Code = FileDownloaderStatusCode;

// The letters repeat every 26 bytes, which does not divide the 64 KiB pieces the server sends: the
// second piece starts at 'q', because 65536 leaves 16. A lost or swapped piece therefore shows up
// when the contents are compared.
std::string Payload(std::size_t size) {
  std::string text(size, '\0');
  for (std::size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

// What a request reported, recorded from whichever thread raised its events.
struct Observed {
  // Guards the three vectors below. Tests that read them directly take it too, because handlers
  // may run on a worker thread.
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<std::string> events;
  std::vector<float> progress;
  std::vector<std::thread::id> threads;

  void Watch(FileDownloadRequest& request) {
    // The handlers keep a pointer to this object, so it must live until the last event has run.
    // Waiting for "executed" before leaving the scope ensures that.
    auto note = [this](std::string name) {
      std::lock_guard lock(mutex);
      events.push_back(std::move(name));
      threads.push_back(std::this_thread::get_id());
      // Notified with the lock held, so a waiting test cannot wake up and destroy this object
      // before the call has finished.
      changed.notify_all();
    };
    request.DownloadProgressChanged.Subscribe([note] { note("progress"); });
    // These values go to their own vector and do not wake the waiter; the plain progress event
    // already puts an entry in events.
    request.DownloadProgressChangedTo.Subscribe([this](float value) {
      std::lock_guard lock(mutex);
      progress.push_back(value);
    });
    request.Succeded.Subscribe([note] { note("succeeded"); });
    request.Failed.Subscribe([note] { note("failed"); });
    request.Executed.Subscribe([note] { note("executed"); });
  }

  // Returns false when the limit passes. The condition is tested before any waiting, so a request
  // that ended earlier is noticed at once. It looks at the last entry only, so an event raised
  // after "executed" would make it fail.
  bool WaitExecuted(std::chrono::milliseconds limit = 10s) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, limit,
                            [this] { return !events.empty() && events.back() == "executed"; });
  }

  // The events without the progress reports.
  std::vector<std::string> Outcome() {
    // Returns a copy made under the lock, so the caller can compare it while handlers go on
    // adding.
    std::lock_guard lock(mutex);
    std::vector<std::string> out;
    for (const auto& e : events) {
      if (e != "progress") out.push_back(e);
    }
    return out;
  }
};

class FileDownloadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in this string in place, so afterwards pattern holds the name of
    // the directory it made.
    std::string pattern = (fs::temp_directory_path() / "rampline-download-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    outside_ = dir_.string() + "-outside";
    fs::create_directories(outside_);
    FileUtility::SetBaseDirectory(TargetDirectory::Cache, dir_.string());
    // With no dispatcher set, requests that use the main thread go through ThreadUtility's queue,
    // which the dispatcher test drains by hand.
    FileDownloadRequest::SetMainThreadDispatcher(nullptr);

    auto& s = server_.server();
    s.Get("/file.bin", [this](const httplib::Request&, httplib::Response& response) {
      // Counted on a server thread, hence the atomic. The test for existing files uses it to show
      // that no request was sent.
      ++hits_;
      // Copied into the provider below, because httplib calls that after this handler has
      // returned.
      const std::string body = Payload(kSize);
      // Sent in pieces with pauses so the client sees several progress steps.
      response.set_content_provider(
          body.size(), "application/octet-stream",
          [this, body](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
            // 512 KiB in pieces of at most 64 KiB makes eight or more calls with a 5 ms pause
            // after each.
            const std::size_t piece = std::min<std::size_t>(length, 64 * 1024);
            sink.write(body.data() + offset, piece);
            // The result of Wait becomes the provider's own; false tells httplib to give up the
            // transfer.
            return server_.Wait(5ms);
          });
    });
    s.Get("/missing",
          [](const httplib::Request&, httplib::Response& response) { response.status = 404; });
    s.Get("/unavailable",
          [](const httplib::Request&, httplib::Response& response) { response.status = 503; });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/file.bin", 301);
    });
    // Holds the answer back for up to 5 s, far beyond the 400 ms time-out used with this route.
    s.Get("/silent", [this](const httplib::Request&, httplib::Response&) { server_.Wait(5s); });
    s.Get("/stalls-midway", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(
          1000, "application/octet-stream",
          [this](std::size_t offset, std::size_t, httplib::DataSink& sink) {
            // 1000 bytes are announced but just 100 sent. The next call comes with offset 100,
            // stays silent and then gives up, so the client sees a transfer that began well and
            // stopped.
            if (offset == 0) {
              sink.write(std::string(100, 'x').data(), 100);
              return true;
            }
            server_.Wait(5s);
            return false;
          });
    });
    // No announced length: only the bytes that arrive can tell the size.
    s.Get("/chunked", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("application/octet-stream",
                                            [this](std::size_t offset, httplib::DataSink& sink) {
                                              // Eight pieces of 64 KiB bring the offset to exactly
                                              // kSize, and done() then closes the stream.
                                              if (offset >= kSize) {
                                                sink.done();
                                                return true;
                                              }
                                              // Every piece starts again at 'a', so the whole body
                                              // differs from Payload(kSize). Tests of this route
                                              // compare the size and not the content.
                                              const std::string piece = Payload(64 * 1024);
                                              sink.write(piece.data(), piece.size());
                                              return server_.Wait(1ms);
                                            });
    });
    // One byte every 100 ms: slow, but never silent for long.
    s.Get("/trickle", [this](const httplib::Request&, httplib::Response& response) {
      response.set_content_provider(12, "application/octet-stream",
                                    [this](std::size_t, std::size_t, httplib::DataSink& sink) {
                                      // Twelve bytes at 100 ms apiece take about 1.2 s in all,
                                      // longer than both the 400 ms inactivity time-out and the
                                      // 500 ms deadline that tests set against it.
                                      sink.write("z", 1);
                                      return server_.Wait(100ms);
                                    });
    });
    // Started last, once all routes are registered.
    server_.Start();
  }
  void TearDown() override {
    // Stopped before anything is removed, because the route handlers use members of this fixture.
    server_.Stop();
    // The overloads taking an error code do not throw, so a failed removal cannot break the
    // teardown.
    std::error_code error;
    fs::remove_all(dir_, error);
    fs::remove_all(outside_, error);
  }

  // Files in the download directory other than the expected ones (temporary leftovers).
  std::vector<std::string> Leftovers(const std::vector<std::string>& expected) {
    std::vector<std::string> out;
    // Looks at direct children only. A file inside a subfolder is not reported, so tests that
    // download into one check that folder separately.
    for (const auto& entry : fs::directory_iterator(dir_)) {
      const std::string name = entry.path().filename().string();
      if (std::find(expected.begin(), expected.end(), name) == expected.end()) out.push_back(name);
    }
    return out;
  }

  // 524288 bytes, the full size of both /file.bin and /chunked.
  static constexpr std::size_t kSize = 512 * 1024;
  Testing::LocalHttpServer server_;
  fs::path dir_;
  fs::path outside_;  // beside the base directory; nothing may ever land here
  std::atomic<int> hits_{0};
};

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST_F(FileDownloadTest, DownloadsWithProgressIntoPlace) {
  for (const char* path : {"/file.bin", "/moved"}) {
    auto request =
        FileDownloadRequest::Create(server_.Url(path), "sub/dir/out.bin", TargetDirectory::Cache);
    // The test runs no frame loop, so queued events would never be raised and WaitExecuted would
    // time out. Raised directly, they arrive on the thread that does the work.
    request->DispatchEventsInMainThread = false;
    // Both rounds write to the same path, so the second, through the redirect, finds the first
    // one's file in place.
    request->OverwriteIfExists = true;
    Observed observed;
    observed.Watch(*request);
    request->StartDownload();
    ASSERT_TRUE(observed.WaitExecuted()) << path;
    EXPECT_EQ(observed.Outcome(), (std::vector<std::string>{"succeeded", "executed"})) << path;
    EXPECT_EQ(request->StatusCode(), Code::Success);
    EXPECT_TRUE(request->Completed());
    EXPECT_EQ(request->Error(), "");
    EXPECT_EQ(ReadAll(dir_ / "sub/dir/out.bin"), Payload(kSize)) << path;
    std::lock_guard lock(observed.mutex);
    ASSERT_GE(observed.progress.size(), 2u) << path;
    for (std::size_t i = 1; i < observed.progress.size(); ++i) {
      // Strictly greater: the same value must not be reported twice in a row.
      EXPECT_GT(observed.progress[i], observed.progress[i - 1]);
    }
    EXPECT_FLOAT_EQ(observed.progress.back(), 1.f);
    EXPECT_FLOAT_EQ(request->DownloadProgress(), 1.f);
  }
  // With the result gone, an empty folder shows that no temporary file was left next to it.
  fs::remove_all(dir_ / "sub/dir/out.bin");
  EXPECT_TRUE(Leftovers({"sub"}).empty());
  EXPECT_TRUE(fs::is_empty(dir_ / "sub/dir"));
}

TEST_F(FileDownloadTest, FailuresEndWithTheirStatusCodeAndLeaveNoFile) {
  struct Case {
    std::string url;
    int timeoutMs;
    int status;
    const char* error;  // expected text, or "" to only check it is not empty
  };
  // The two 400 ms cases differ in when the silence starts: /silent sends nothing at all, while
  // /stalls-midway stops after data has been written. The last two never reach the test server,
  // one for its scheme and one because the connection is refused.
  const Case cases[] = {
      {server_.Url("/missing"), 5000, Code::BadWebRequest, ""},
      {server_.Url("/unavailable"), 5000, Code::ServerError, ""},
      {server_.Url("/silent"), 400, Code::Timeout, "Request timed out."},
      {server_.Url("/stalls-midway"), 400, Code::Timeout, "Request timed out."},
      {"ftp://127.0.0.1/file.bin", 5000, Code::BadWebRequest, "Invalid web request."},
      {"http://127.0.0.1:1/refused", 5000, Code::BadWebRequest, ""},
  };
  for (const Case& c : cases) {
    auto request =
        FileDownloadRequest::Create(c.url, "out.bin", TargetDirectory::Cache, c.timeoutMs);
    request->DispatchEventsInMainThread = false;
    Observed observed;
    observed.Watch(*request);
    const auto start = std::chrono::steady_clock::now();
    request->StartDownload();
    ASSERT_TRUE(observed.WaitExecuted()) << c.url;
    // The silent routes hold the connection for up to 5 s, so ending within 3 s shows that the
    // client's own time-out did it and not the server.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s) << c.url;
    EXPECT_EQ(observed.Outcome(), (std::vector<std::string>{"failed", "executed"})) << c.url;
    EXPECT_EQ(request->StatusCode(), c.status) << c.url << " " << request->Error();
    EXPECT_TRUE(request->Completed());
    if (*c.error) {
      EXPECT_EQ(request->Error(), c.error) << c.url;
    } else {
      EXPECT_FALSE(request->Error().empty()) << c.url;
    }
    // No name is expected, so this rules out a partial out.bin as well as temporary files.
    EXPECT_TRUE(Leftovers({}).empty()) << c.url;
  }
}

TEST_F(FileDownloadTest, SlowButSteadyTransferDoesNotTimeOut) {
  auto request =
      FileDownloadRequest::Create(server_.Url("/trickle"), "t.bin", TargetDirectory::Cache, 400);
  request->DispatchEventsInMainThread = false;
  Observed observed;
  observed.Watch(*request);
  request->StartDownload();
  ASSERT_TRUE(observed.WaitExecuted());
  // The transfer lasts about 1.2 s, three times the 400 ms time-out, but its gaps are near 100 ms.
  // It succeeds only if the time-out counts from the last data received and not from the start.
  EXPECT_EQ(request->StatusCode(), Code::Success) << request->Error();
  EXPECT_EQ(ReadAll(dir_ / "t.bin"), std::string(12, 'z'));
}

// Beside the inactivity time-out, a transfer has a size limit and an overall deadline, each
// ending it with its own clear error and no file left behind.
TEST_F(FileDownloadTest, SizeLimitAndDeadlineEndTheTransfer) {
  struct Case {
    const char* path;
    std::uint64_t maxBytes;
    int maxDurationMs;
    int status;
    std::string error;
  };
  // /file.bin announces its 524288 bytes up front. /chunked does not, so the limit must be found
  // by counting: three pieces make 196608 bytes, still under 200000, and the fourth goes over.
  // /trickle never stays silent for the 5000 ms allowed below, so only the overall deadline can
  // end it.
  const Case cases[] = {
      {"/file.bin", 100000, FileDownloadRequest::kDefaultMaxDurationMs, Code::BadWebRequest,
       "The file is larger than the download limit of 100000 bytes."},
      {"/chunked", 200000, FileDownloadRequest::kDefaultMaxDurationMs, Code::BadWebRequest,
       "The file is larger than the download limit of 200000 bytes."},
      {"/trickle", FileDownloadRequest::kDefaultMaxBytes, 500, Code::Timeout,
       "Download did not finish within 500 ms."},
  };
  for (const Case& c : cases) {
    auto request = FileDownloadRequest::Create(server_.Url(c.path), "limited.bin",
                                               TargetDirectory::Cache, 5000);
    request->DispatchEventsInMainThread = false;
    request->MaxBytes = c.maxBytes;
    request->MaxDurationMs = c.maxDurationMs;
    Observed observed;
    observed.Watch(*request);
    request->StartDownload();
    ASSERT_TRUE(observed.WaitExecuted()) << c.path;
    EXPECT_EQ(observed.Outcome(), (std::vector<std::string>{"failed", "executed"})) << c.path;
    EXPECT_EQ(request->StatusCode(), c.status) << c.path << " " << request->Error();
    EXPECT_EQ(request->Error(), c.error) << c.path;
    EXPECT_TRUE(Leftovers({}).empty()) << c.path;
  }
  // Within both limits the same transfers succeed.
  auto request =
      FileDownloadRequest::Create(server_.Url("/chunked"), "whole.bin", TargetDirectory::Cache);
  request->DispatchEventsInMainThread = false;
  // Exactly the size of the body, which shows that a file as large as the limit is still allowed.
  request->MaxBytes = kSize;
  Observed observed;
  observed.Watch(*request);
  request->StartDownload();
  ASSERT_TRUE(observed.WaitExecuted());
  EXPECT_EQ(request->StatusCode(), Code::Success) << request->Error();
  EXPECT_EQ(fs::file_size(dir_ / "whole.bin"), kSize);
}

// The folder the file is written into is swapped for a link to another folder mid-transfer:
// the file still lands in the folder that was opened, never behind the link.
TEST_F(FileDownloadTest, FolderSwappedForALinkCannotRedirectTheWrite) {
  auto request =
      FileDownloadRequest::Create(server_.Url("/file.bin"), "sub/file.bin", TargetDirectory::Cache);
  request->DispatchEventsInMainThread = false;
  Observed observed;
  observed.Watch(*request);
  std::atomic<bool> swapped{false};
  request->DownloadProgressChanged.Subscribe([&] {
    // Progress is reported many times but the swap must happen once. A second rename would move
    // the link itself onto the held folder.
    if (swapped.exchange(true)) return;
    // The opened folder lives on under the name "held". A writer that looked up the path "sub"
    // again would now end up in outside_.
    fs::rename(dir_ / "sub", dir_ / "held");
    fs::create_directory_symlink(outside_, dir_ / "sub");
  });
  request->StartDownload();
  ASSERT_TRUE(observed.WaitExecuted());
  // Without this the checks below could pass on a download that ended before any swap took place.
  ASSERT_TRUE(swapped);
  EXPECT_EQ(request->StatusCode(), Code::Success) << request->Error();
  EXPECT_TRUE(fs::is_empty(outside_));
  EXPECT_EQ(ReadAll(dir_ / "held" / "file.bin"), Payload(kSize));

  // A link already in place is refused rather than followed.
  auto behindLink = FileDownloadRequest::Create(server_.Url("/file.bin"), "sub/again.bin",
                                                TargetDirectory::Cache);
  // "sub" is still the link made above, so this request meets it from the start.
  behindLink->DispatchEventsInMainThread = false;
  Observed refused;
  refused.Watch(*behindLink);
  behindLink->StartDownload();
  ASSERT_TRUE(refused.WaitExecuted());
  // Any failure will do here; what matters is that nothing was written behind the link.
  EXPECT_NE(behindLink->StatusCode(), Code::Success);
  EXPECT_TRUE(fs::is_empty(outside_));
}

TEST_F(FileDownloadTest, ExistingFileWithoutOverwriteFailsAtOnceWithoutTransfer) {
  // The temporary stream closes at the end of this statement, so the old content is on disk before
  // the request looks.
  std::ofstream(dir_ / "keep.bin") << "old";
  auto request =
      FileDownloadRequest::Create(server_.Url("/file.bin"), "keep.bin", TargetDirectory::Cache);
  request->DispatchEventsInMainThread = false;
  Observed observed;
  observed.Watch(*request);
  request->StartDownload();
  // Failed synchronously: the events have run before StartDownload returned.
  EXPECT_EQ(observed.Outcome(), (std::vector<std::string>{"failed", "executed"}));
  EXPECT_EQ(request->StatusCode(), Code::FileAlreadyExist);
  EXPECT_EQ(request->Error(), "Destination target file (" + (dir_ / "keep.bin").string() +
                                  ") exists. Set OverwriteIfExists to true, if you want to enable "
                                  "file overwrites.");
  // The destination is checked before any connection is made, so an existing file costs no
  // traffic.
  EXPECT_EQ(hits_, 0);
  EXPECT_EQ(ReadAll(dir_ / "keep.bin"), "old");

  request->StartDownload();  // a request starts once
  // A request that did run again would fail at once in the same way and bring the count to 4.
  EXPECT_EQ(observed.Outcome().size(), 2u);
}

TEST_F(FileDownloadTest, CancellationEndsTheRequestOnceAndKeepsTheOldFile) {
  std::ofstream(dir_ / "c.bin") << "old";
  // Covers cancelling in mid-request and cancelling before the start. In the second case
  // StartDownload must still raise "failed" and "executed", or the caller would wait forever.
  for (bool beforeStart : {false, true}) {
    auto request =
        FileDownloadRequest::Create(server_.Url("/silent"), "c.bin", TargetDirectory::Cache);
    request->DispatchEventsInMainThread = false;
    request->OverwriteIfExists = true;
    Observed observed;
    observed.Watch(*request);
    if (beforeStart) request->CancelDownload();
    request->StartDownload();
    if (!beforeStart) {
      // Gives the worker time to be waiting on the silent route when the cancellation arrives.
      std::this_thread::sleep_for(150ms);
      request->CancelDownload();
    }
    // Less than the 5 s for which the server stays silent, so cancelling has to interrupt the wait
    // and not just be noticed after it.
    ASSERT_TRUE(observed.WaitExecuted(3s)) << beforeStart;
    request->CancelDownload();  // after the end: nothing more happens
    // Leaves time for a wrong second round of events to arrive before the outcome is compared.
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(observed.Outcome(), (std::vector<std::string>{"failed", "executed"}));
    EXPECT_EQ(request->StatusCode(), Code::WebRequestCanceled);
    EXPECT_EQ(request->Error(), "Request has been cancelled.");
  }
  // Overwriting was allowed, so the old text surviving shows that the target is not emptied when a
  // request starts.
  EXPECT_EQ(ReadAll(dir_ / "c.bin"), "old");
  EXPECT_TRUE(Leftovers({"c.bin"}).empty());
}

// By default the events wait for the framework's main-thread dispatcher (the frame host calls
// it once a frame) and run on the main thread.
TEST_F(FileDownloadTest, EventsWaitForTheMainThreadDispatcher) {
  // Makes the test's own thread the main thread, the one that drains the queue below.
  Utility::ThreadUtility::RecordMainThread();
  // Without a file name the destination takes the last part of the URL, here file.bin.
  auto request = FileDownloadRequest::Create(server_.Url("/file.bin"), TargetDirectory::Cache);
  EXPECT_EQ(request->destinationPath(), (dir_ / "file.bin").string());
  request->DispatchEventsInMainThread = true;
  Observed observed;
  observed.Watch(*request);
  request->StartDownload();
  // Nothing is raised until the dispatcher runs, even once the file is in place.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  // Polls the request itself, since no event can announce the end while the queue is not being
  // run.
  while (!request->Completed() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(2ms);
  }
  ASSERT_TRUE(request->Completed());
  // Outcome leaves progress out, so this covers the final events only.
  EXPECT_TRUE(observed.Outcome().empty());
  // The worker marks the request completed just before it queues the events, so a frame or
  // two may pass before they are there to run.
  while (observed.Outcome().size() < 2 && std::chrono::steady_clock::now() < deadline) {
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
    if (observed.Outcome().size() < 2) std::this_thread::sleep_for(2ms);
  }
  // The order has to survive the queue: the result first, then "executed".
  EXPECT_EQ(observed.Outcome(), (std::vector<std::string>{"succeeded", "executed"}));
  std::lock_guard lock(observed.mutex);
  EXPECT_FALSE(observed.progress.empty());
  // Progress events are recorded here too, so they must also have been raised on this thread and
  // not on the worker.
  for (const std::thread::id& id : observed.threads) EXPECT_EQ(id, std::this_thread::get_id());
}

TEST(FileDownloaderStatusCode, Messages) {
  EXPECT_EQ(Code::GetMessage(0), "File has been successfully downloaded.");
  EXPECT_EQ(Code::GetMessage(101), "Not enough space on disk to save file.");
  EXPECT_EQ(Code::GetMessage(401), "Web request has been cancelled.");
  // A code without a text of its own gets the general message, whether it is small like 1 or far
  // out of range like 999.
  EXPECT_EQ(Code::GetMessage(1), "Unknown file downloading error.");
  EXPECT_EQ(Code::GetMessage(999), "Unknown file downloading error.");
}

}  // namespace
}  // namespace Talvane::Network
