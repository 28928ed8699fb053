// The stock click and impression targets against local servers: every redirect status
// opens where it points (a Google Play page as the store's details page), impressions
// retried three times, and addresses the platform opener refuses are not handled clicks.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <optional>
#include <thread>

#include "crosspromo_test_support.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/DefaultClickTarget.h"
#include "framework/crosspromo/DefaultImpressionTarget.h"
#include "framework/crosspromo/RedirectAndOpenStoreClickTarget.h"
#include "platform/UrlOpener.h"
#include "promo_server_support.h"
#include "support/RefusedAddress.h"

namespace Talvane::CrossPromo {
namespace {

using namespace testing;

// Records what would be opened; the scheme check of the platform still applies.
class RecordingOpener : public rampline::platform::IUrlOpener {
 public:
  // Not owned: it points at the list inside OpenerScope, which must outlive this opener.
  std::vector<std::string>* opened;
  explicit RecordingOpener(std::vector<std::string>* out) : opened(out) {}
  // Returning true reports a successful opening, so a click that gets this far counts as handled.
  bool OpenUrl(const std::string& url) override {
    opened->push_back(url);
    return true;
  }
};

// Installs the recorder for the length of a test. The destructor body takes it out before the list
// it writes to is destroyed.
struct OpenerScope {
  std::vector<std::string> opened;
  OpenerScope() { rampline::platform::SetUrlOpener(std::make_unique<RecordingOpener>(&opened)); }
  ~OpenerScope() { rampline::platform::SetUrlOpener(nullptr); }
};

// A server on a free port answering /r/STATUS with that redirect to the `to` parameter,
// and /fail with 500; counts hits.
class RedirectServer {
 public:
  // The handlers are registered before the listening thread starts, and the constructor returns
  // only once the server runs, so a test can send its first request straight away.
  RedirectServer() {
    server_.Get(R"(/r/(\d+))",
                [this](const httplib::Request& request, httplib::Response& response) {
                  ++hits;
                  // The status comes from the path: /r/307 answers with 307.
                  response.status = std::stoi(request.matches[1]);
                  response.set_header("Location", request.get_param_value("to"));
                });
    server_.Get("/fail", [this](const httplib::Request&, httplib::Response& response) {
      ++hits;
      response.status = 500;
    });
    server_.Get("/page", [this](const httplib::Request&, httplib::Response& response) {
      ++hits;
      response.set_content("ok", "text/plain");
    });
    // Binding here, and not on the thread, means the port is known to Url as soon as the
    // constructor is done.
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // stop makes the listening call return, which lets the join finish; destroying a thread that was
  // never joined would end the program.
  ~RedirectServer() {
    server_.stop();
    thread_.join();
  }
  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }
  // Atomic because the handlers count on the server's threads while the test reads and resets it.
  std::atomic<int> hits{0};

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
};

// Percent-encodes a query value.
std::string Encode(const std::string& text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  // The bytes are taken as unsigned, because a negative value would be invalid for isalnum and as
  // an index into hex.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // The high half of the byte comes first: a colon, 0x3A, becomes %3A.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

// Turns the callback into a return value. If no answer comes the optional stays empty, which
// equals neither true nor false, so either expectation fails.
std::optional<bool> RunClick(IClickTarget& target, const std::string& url) {
  std::optional<bool> handled;
  DisplayedAdInfo info;
  info.clickTrackingUrl = url;
  target.ExecuteClick(AdUnit::EmbeddedSquare, info, [&](bool h) { handled = h; });
  // The answer may arrive after ExecuteClick has returned; waiting here also keeps handled alive
  // for the callback that refers to it.
  PumpUntil([&] { return handled.has_value(); });
  return handled;
}

TEST(RedirectAndOpenStoreClickTargetTest, EveryRedirectStatusOpensItsTarget) {
  Utility::ThreadUtility::RecordMainThread();
  OpenerScope opener;
  RedirectServer server;
  RedirectAndOpenStoreClickTarget target;
  target.Initialize();
  // The address holds an & of its own, so it is encoded below; otherwise ref=cp would be read as a
  // separate parameter of the request and be lost from the redirect.
  const std::string play = "https://play.google.com/store/apps/details?id=com.v.one&ref=cp";
  for (const char* status : {"301", "302", "303", "307", "308"}) {
    SCOPED_TRACE(status);
    opener.opened.clear();
    EXPECT_EQ(RunClick(target, server.Url(std::string("/r/") + status + "?to=" + Encode(play))),
              true);
    // Only the part before the question mark is replaced by the market scheme; the whole query,
    // ref included, is kept.
    EXPECT_EQ(opener.opened, std::vector<std::string>{"market://details?id=com.v.one&ref=cp"});
  }
  // A redirect elsewhere opens that address unchanged; an answer that is no redirect opens
  // the tracking address itself.
  opener.opened.clear();
  EXPECT_EQ(RunClick(target, server.Url("/r/302?to=https://example.org/app")), true);
  EXPECT_EQ(RunClick(target, server.Url("/page")), true);
  EXPECT_EQ(opener.opened,
            (std::vector<std::string>{"https://example.org/app", server.Url("/page")}));
  // Five statuses, one more redirect and the plain page make seven: each click asks the tracking
  // address exactly once.
  EXPECT_EQ(server.hits, 7);
}

TEST(RedirectAndOpenStoreClickTargetTest, RefusedOrInvalidAddressesAreNotHandled) {
  Utility::ThreadUtility::RecordMainThread();
  OpenerScope opener;
  RedirectServer server;
  RedirectAndOpenStoreClickTarget target;
  target.Initialize();
  EXPECT_EQ(RunClick(target, ""), false);
  EXPECT_EQ(RunClick(target, "file:///etc/passwd"), false);
  // A server-given address the platform refuses (no shell, no other scheme).
  EXPECT_EQ(RunClick(target, server.Url("/r/302?to=javascript:alert(1)")), false);
  // Nothing answers at this address. Unlike a reply that is no redirect, a failed connection does
  // not fall back to opening the tracking address.
  EXPECT_EQ(RunClick(target, rampline::testing::RefusedLoopbackAddress() + "/closed"), false);
  EXPECT_TRUE(opener.opened.empty());

  // The default target opens the address it is given, so the server plays no part here; an empty
  // address and a refused scheme still count as not handled.
  DefaultClickTarget fallback;
  EXPECT_EQ(RunClick(fallback, ""), false);
  EXPECT_EQ(RunClick(fallback, "ftp://example.org/x"), false);
  EXPECT_EQ(RunClick(fallback, "https://example.org/x"), true);
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.org/x"});
}

// The service's click run with both stock targets: a redirect to a destination the platform
// refuses opens nothing and ends the click unhandled; the fallback never opens the tracking
// address, which would count the click a second time.
TEST(RedirectAndOpenStoreClickTargetTest, ARefusedDestinationEndsTheClickWithoutASecondCount) {
  Utility::ThreadUtility::RecordMainThread();
  OpenerScope opener;
  RedirectServer server;
  auto redirect = std::make_shared<RedirectAndOpenStoreClickTarget>();
  redirect->Initialize();
  auto service = std::make_shared<CrossPromoService>();
  service->SetTargets({}, {redirect, std::make_shared<DefaultClickTarget>()});
  for (const char* to : {"javascript:alert(1)", "file:///etc/passwd", "not an address at all"}) {
    SCOPED_TRACE(to);
    server.hits = 0;
    std::optional<bool> handled;
    DisplayedAdInfo info;
    info.clickTrackingUrl = server.Url("/r/302?to=" + Encode(to));
    service->ExecuteClickAsync(AdUnit::EmbeddedSquare, info, [&](bool h) { handled = h; });
    ASSERT_TRUE(PumpUntil([&] { return handled.has_value(); }));
    EXPECT_FALSE(*handled);
    EXPECT_TRUE(opener.opened.empty()) << opener.opened.front();
    EXPECT_EQ(server.hits, 1) << "the click was counted once";
  }
  // A destination it opens is handled by the first target alone.
  std::optional<bool> handled;
  DisplayedAdInfo info;
  info.clickTrackingUrl = server.Url("/r/302?to=" + Encode("https://example.org/app"));
  service->ExecuteClickAsync(AdUnit::EmbeddedSquare, info, [&](bool h) { handled = h; });
  ASSERT_TRUE(PumpUntil([&] { return handled.has_value(); }));
  EXPECT_TRUE(*handled);
  EXPECT_EQ(opener.opened, std::vector<std::string>{"https://example.org/app"});
}

TEST(DefaultImpressionTargetTest, ThreeAttemptsThenNotHandled) {
  Utility::ThreadUtility::RecordMainThread();
  RedirectServer server;
  struct Case {
    std::string url;
    bool handled;
    int hits;
    int warnings;
  };
  // A steady 500 uses up all three attempts with one warning each, a good page ends after the
  // first, and an empty address is answered without a request or a warning.
  for (const Case& c : {Case{server.Url("/fail"), false, 3, 3},
                        Case{server.Url("/page"), true, 1, 0}, Case{"", false, 0, 0}}) {
    SCOPED_TRACE(c.url);
    // A new capture for each row keeps one row's warnings out of the next row's count.
    LogCapture log;
    // The server is shared by the rows, so its count has to start again each time.
    server.hits = 0;
    DefaultImpressionTarget target;
    DisplayedAdInfo info;
    info.impressionTrackingUrl = c.url;
    std::optional<bool> handled;
    target.ExecuteImpression(AdUnit::Banner, info, [&](bool h) { handled = h; });
    // An ASSERT, because handled is dereferenced on the next line.
    ASSERT_TRUE(PumpUntil([&] { return handled.has_value(); }));
    EXPECT_EQ(*handled, c.handled);
    EXPECT_EQ(server.hits, c.hits);
    EXPECT_EQ(log.Count("[cp] Can't execute impression request on attempt"), c.warnings);
    if (c.warnings == 3) {
      EXPECT_EQ(log.Count("on attempt 3 of 3."), 1);
    }
  }
}

}  // namespace
}  // namespace Talvane::CrossPromo
