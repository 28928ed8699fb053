/*
 * Drives HttpClient against a local HTTP server whose routes greet, echo, redirect, fail, stall or
 * answer slowly. Requests go either through Send or PostJson, which report to a completion, or
 * through the static Perform, which returns the response directly. With a dispatcher the
 * completions wait in MainQueue until the test thread drains them; without one the tests collect
 * them through promises or atomics. The /slow route records its own peak concurrency, from which
 * the tests judge the bound per host. The TLS test starts a separate server with a self-signed
 * certificate.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

#include "LocalHttpServer.h"
#include "framework/core/HttpClient.h"
#include "framework/core/JsonHttpContent.h"

// The test server's library is not built with ThreadSanitizer, so the synchronisation inside
// it is invisible to the tool; reports from within it are about its internals, not our code.
extern "C" const char* __tsan_default_suppressions() { return "race:libcpp-httplib.so\n"; }

namespace Talvane::Network {
namespace {

using namespace std::chrono_literals;

// A stand-in for the main-thread queue: completions wait here until the test drains them.
class MainQueue {
 public:
  void Post(std::function<void()> work) {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(work));
    ready_.notify_all();
  }
  // Runs queued work on the calling thread until `done` holds or the time runs out.
  bool DrainUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    // One deadline covers the whole drain, however many items run. `done` is looked at only
    // between items, so it should depend on what queued work changes.
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!ready_.wait_until(lock, end, [&] { return !queue_.empty(); })) return false;
      auto work = std::move(queue_.front());
      queue_.pop_front();
      lock.unlock();
      work();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> queue_;
};

class HttpClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto& s = server_.server();
    s.Get("/hello", [](const httplib::Request& request, httplib::Response& response) {
      response.set_header("X-Answer", "42");
      // A request without X-Name gets "hello " with the trailing space, which the redirect test
      // relies on.
      response.set_content("hello " + request.get_header_value("X-Name"), "text/plain");
    });
    s.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.get_header_value("Content-Type") + "|" + request.body,
                           "text/plain");
    });
    s.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/hello", 302);
    });
    s.Get("/loop", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/loop", 302);
    });
    s.Get("/status/503", [](const httplib::Request&, httplib::Response& response) {
      response.status = 503;
      response.set_content("busy", "text/plain");
    });
    // Asked to wait 5 s, far beyond the 300 ms limits under test, so a prompt end comes from the
    // client.
    s.Get("/stall", [this](const httplib::Request&, httplib::Response& response) {
      server_.Wait(5s);
      response.set_content("late", "text/plain");
    });
    s.Get("/slow", [this](const httplib::Request&, httplib::Response& response) {
      const int now = ++concurrent_;
      // Raises the maximum without a lock: a failed exchange reloads `seen`, and the loop ends
      // once the stored value is no lower. With now 3 and seen 2, another handler storing 4 first
      // makes the exchange fail, and 3 > 4 then stops the loop.
      for (int seen = mostConcurrent_; now > seen && !mostConcurrent_.compare_exchange_weak(seen, now);) {
      }
      // Staying here 100 ms makes simultaneous requests overlap, so the counter can see them.
      server_.Wait(100ms);
      --concurrent_;
      response.set_content("done", "text/plain");
    });
    server_.Start();
  }

  Testing::LocalHttpServer server_;
  MainQueue main_;
  std::atomic<int> concurrent_{0};      // /slow requests being answered now
  std::atomic<int> mostConcurrent_{0};  // the most at any moment
};

TEST_F(HttpClientTest, CompletionsArriveThroughTheDispatcherOnTheDrainingThread) {
  HttpClient client([this](std::function<void()> work) { main_.Post(std::move(work)); });
  // These two need no lock: the completion that writes them runs inside DrainUntil, on this
  // thread.
  std::optional<HttpResponse> got;
  std::thread::id ranOn;
  HttpRequest request;
  request.url = server_.Url("/hello");
  request.headers = {{"X-Name", "car"}};
  client.Send(request, [&](HttpResponse response) {
    got = std::move(response);
    ranOn = std::this_thread::get_id();
  });
  ASSERT_TRUE(main_.DrainUntil([&] { return got.has_value(); }));
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_TRUE(got->Completed());
  EXPECT_EQ(got->status, 200);
  EXPECT_EQ(got->body, "hello car");
  EXPECT_EQ(got->Header("x-answer"), "42");
  EXPECT_EQ(got->Header("Content-Type"), "text/plain");
  EXPECT_FALSE(got->Header("X-Missing").has_value());
}

TEST_F(HttpClientTest, PostJsonSendsTheBodyWithItsContentType) {
  // No dispatcher here, so nothing has to be drained; the promise carries the response to the test
  // thread and get() blocks until it comes.
  HttpClient client;
  std::promise<HttpResponse> done;
  client.PostJson(server_.Url("/echo"), R"({"a":1})",
                  [&](HttpResponse response) { done.set_value(std::move(response)); });
  const HttpResponse response = done.get_future().get();
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, R"(application/json|{"a":1})");

  // A record's body: its compact JSON text.
  struct Event {
    // The quotes inside the value check escaping, and the key "n" differs from the member name
    // `count`, so the output must follow JsonFields.
    std::string name = "shown \"ad\"";
    int count = 3;
    static constexpr auto JsonFields() {
      return std::make_tuple(Serialization::Field("name", &Event::name),
                             Serialization::Field("n", &Event::count));
    }
  };
  const HttpResponse posted =
      HttpClient::Perform(JsonHttpContent(Event{}).ToPostRequest(server_.Url("/echo")));
  EXPECT_EQ(posted.body, R"(application/json|{"name":"shown \"ad\"","n":3})");
}

TEST_F(HttpClientTest, RedirectsFollowedOrNotAsAsked) {
  struct Case {
    const char* path;
    bool follow;
    int status;
    HttpError error;
    std::string redirectUrl;
  };
  // An unfollowed redirect is no error: it keeps its 302 and gives the target as a full address,
  // though the server sent only "/hello". A loop ends with an error, yet still reports the 302 it
  // received.
  const Case cases[] = {
      {"/moved", true, 200, HttpError::None, ""},
      {"/moved", false, 302, HttpError::None, server_.Url("/hello")},
      {"/loop", true, 302, HttpError::TooManyRedirects, ""},
  };
  for (const Case& c : cases) {
    HttpRequest request;
    request.url = server_.Url(c.path);
    request.followRedirects = c.follow;
    const HttpResponse response = HttpClient::Perform(request);
    EXPECT_EQ(response.status, c.status) << c.path << c.follow;
    EXPECT_EQ(response.error, c.error) << c.path << c.follow;
    EXPECT_EQ(response.redirectUrl, c.redirectUrl) << c.path << c.follow;
    // Only the followed /moved ends in 200; effectiveUrl then names the page reached, not the one
    // asked for.
    if (c.status == 200) {
      EXPECT_EQ(response.body, "hello ");
      EXPECT_EQ(response.effectiveUrl, server_.Url("/hello"));
    }
  }
}

TEST_F(HttpClientTest, OnlyHttpAndHttpsAddressesAreRequested) {
  // Other schemes, a path without a host, an empty string and http with no host all have to fail
  // with status 0, as there is no response.
  for (const char* url : {"ftp://127.0.0.1/x", "file:///etc/passwd", "gopher://a/b", "/relative",
                          "", "http://", "javascript:alert(1)"}) {
    HttpRequest request;
    request.url = url;
    const HttpResponse response = HttpClient::Perform(request);
    EXPECT_EQ(response.error, HttpError::InvalidUrl) << url;
    EXPECT_EQ(response.status, 0) << url;
  }
  EXPECT_TRUE(IsSupportedUrl("https://example.org/a?b#c"));
  EXPECT_TRUE(IsSupportedUrl("HTTP://127.0.0.1:8/"));
}

TEST_F(HttpClientTest, ServerStatusIsReportedAndTimeOutsEndStalledRequests) {
  HttpRequest busy;
  busy.url = server_.Url("/status/503");
  const HttpResponse busyResponse = HttpClient::Perform(busy);
  // An error status still counts as completed: the exchange itself worked, and the caller judges
  // the 503.
  EXPECT_TRUE(busyResponse.Completed());
  EXPECT_EQ(busyResponse.status, 503);
  EXPECT_EQ(busyResponse.body, "busy");

  // The first pass limits the whole request to 300 ms; the second sets that limit to zero and
  // leaves the ending to 300 ms of inactivity.
  for (bool inactivity : {false, true}) {
    HttpRequest stall;
    stall.url = server_.Url("/stall");
    if (inactivity) {
      stall.timeout = 0ms;
      stall.inactivityTimeout = 300ms;
    } else {
      stall.timeout = 300ms;
    }
    HttpClient client;
    std::promise<HttpResponse> done;
    const auto start = std::chrono::steady_clock::now();
    client.Send(stall, [&](HttpResponse response) { done.set_value(std::move(response)); });
    auto future = done.get_future();
    // The bounded wait keeps a request that never ends from hanging the test; the 2 s check below
    // still lies well under the 5 s stall.
    ASSERT_EQ(future.wait_for(3s), std::future_status::ready) << inactivity;
    const HttpResponse response = future.get();
    EXPECT_EQ(response.error, HttpError::Timeout) << inactivity;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s) << inactivity;
  }
}

// However many requests a caller makes at once, one host sees at most the bound at a time;
// the others wait their turn, and their time-outs start only when they do.
TEST_F(HttpClientTest, RequestsToOneHostAreBoundedAndTheRestWaitTheirTurn) {
  constexpr int kRequests = 36;  // six rounds of the bound, 100 ms each
  HttpClient client;
  std::atomic<int> ok{0};
  std::atomic<int> done{0};
  for (int i = 0; i < kRequests; ++i) {
    HttpRequest request;
    request.url = server_.Url("/slow");
    // Six rounds take about 600 ms, so time-outs counted from Send would end the requests of the
    // fifth and sixth rounds, due at about 500 and 600 ms.
    request.timeout = 450ms;  // shorter than the whole batch takes
    client.Send(request, [&](HttpResponse response) {
      // `ok` is raised before `done`, so once `done` reads 36 the value of `ok` is final.
      if (response.Completed() && response.status == 200) ++ok;
      ++done;
    });
  }
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  while (done < kRequests && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(5ms);
  }
  EXPECT_EQ(done, kRequests);
  EXPECT_EQ(ok, kRequests) << "a request timed out while it waited for its turn";
  EXPECT_LE(mostConcurrent_, HttpClient::kMaxRequestsPerHost);
  EXPECT_GE(mostConcurrent_, 2) << "requests still run side by side";
}

// A request that waits for its turn ends as cancelled at once when cancelled, or with the
// client, and never reaches the server.
TEST_F(HttpClientTest, AWaitingRequestIsCancelledWithoutBeingSent) {
  // Declared outside the block because the client's end still runs completions that write to them.
  std::atomic<int> cancelled{0};
  std::atomic<int> completions{0};
  auto count = [&](HttpResponse response) {
    ++completions;
    if (response.error == HttpError::Cancelled) ++cancelled;
  };
  {
    HttpClient client;
    HttpRequest stall;
    stall.url = server_.Url("/stall");
    // Stalled requests take up every slot of the host, so the two /slow ones after them have to
    // wait.
    for (int i = 0; i < HttpClient::kMaxRequestsPerHost; ++i) client.Send(stall, count);
    HttpRequest slow;
    slow.url = server_.Url("/slow");
    const auto waiting = client.Send(slow, count);
    client.Send(slow, count);
    std::this_thread::sleep_for(100ms);
    client.Cancel(waiting);
    // The poll gives up after 2 s, before the 5 s stalls are due to finish, so the one completion
    // expected is the cancelled one.
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (completions == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(cancelled, 1);
  }
  // The client is gone by now, so the stalled requests and the second waiting one must have ended
  // as cancelled as well.
  EXPECT_EQ(completions, HttpClient::kMaxRequestsPerHost + 2);
  EXPECT_EQ(cancelled, HttpClient::kMaxRequestsPerHost + 2);
  // Only /slow raises this counter; zero means neither waiting request arrived.
  EXPECT_EQ(mostConcurrent_, 0) << "a waiting request reached the server";
}

TEST_F(HttpClientTest, CancelAndShutdownCompleteEveryRequestOnce) {
  std::atomic<int> completions{0};
  std::atomic<int> cancelled{0};
  auto count = [&](HttpResponse response) {
    ++completions;
    if (response.error == HttpError::Cancelled) ++cancelled;
  };
  {
    HttpClient client;
    HttpRequest stall;
    stall.url = server_.Url("/stall");
    const auto first = client.Send(stall, count);
    client.Send(stall, count);
    std::this_thread::sleep_for(100ms);
    client.Cancel(first);
    const auto deadline = std::chrono::steady_clock::now() + 2s;
    while (completions == 0 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(5ms);
    }
    EXPECT_EQ(completions, 1);
    // Neither of these calls may add a completion: the final count stays at two.
    client.Cancel(first);  // finished already: ignored
    client.Cancel(12345);  // unknown: ignored
  }                        // the second request ends with the client
  EXPECT_EQ(completions, 2);
  EXPECT_EQ(cancelled, 2);
}

// https is always verified: a certificate nobody vouches for is refused, the same one
// trusted explicitly is accepted.
TEST(HttpClientTls, UntrustedCertificatesAreRefused) {
  const std::string data = RAMPLINE_SOURCE_DIR "/tests/framework/core/data/";
  Testing::LocalHttpServer server(data + "self-signed-cert.pem", data + "self-signed-key.pem");
  server.server().Get("/hello", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secure", "text/plain");
  });
  server.Start();
  HttpRequest request;
  request.url = server.Url("/hello");
  const HttpResponse refused = HttpClient::Perform(request);
  EXPECT_EQ(refused.error, HttpError::Tls) << refused.errorMessage;
  EXPECT_EQ(refused.body, "");

  // The request is otherwise unchanged, so the different result comes from the added certificate
  // alone; it also shows that the server was able to answer.
  request.extraTrustedCertificates = data + "self-signed-cert.pem";
  const HttpResponse trusted = HttpClient::Perform(request);
  EXPECT_EQ(trusted.error, HttpError::None) << trusted.errorMessage;
  EXPECT_EQ(trusted.body, "secure");
}

}  // namespace
}  // namespace Talvane::Network
