#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <cmath>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/MemoryPreferenceStore.h"
#include "sdk/AdImpressionTracker.h"

namespace rampline::sdk {
namespace {

using Talvane::Network::HttpError;
using Talvane::Network::HttpRequest;
using Talvane::Network::HttpResponse;

constexpr double kFrame = 1.0 / 60.0;

// One answer the fake server gives: a status and body, or a transport failure.
struct Answer {
  int status = 200;
  std::string body = R"({"status":"ok"})";
  HttpError error = HttpError::None;
};

// The world of one tracker: an engine on a memory store and a fake clock, a scripted
// server that answers at once (on the next frame's routine step), and the one-time
// events it would send, kept in the store as the analytics bridge keeps them.
class TrackerWorld {
 public:
  explicit TrackerWorld(std::unique_ptr<engine::PreferenceStore> prefs = nullptr) {
    engine::EngineConfig config;
    config.prefs = prefs ? std::move(prefs) : std::make_unique<engine::MemoryPreferenceStore>();
    engine_ = std::make_unique<engine::Engine>(std::move(config));
    clock_.Set(std::chrono::system_clock::time_point{std::chrono::seconds{1'700'000'000}});
    tracker_ = engine_->CreateObject("AdImpressionTracker")->AddComponent<AdImpressionTracker>();
    AdImpressionTrackerHost host;
    host.appId = "com.example.game";
    host.serverUrl = "https://impressions.example";
    host.clock = &clock_;
    host.attributionDeviceId = [] { return std::string("device-1"); };
    host.logEventOnce = [this](const std::string& name) {
      const std::string key = "event_" + name + "_tracked";
      if (engine_->prefs().GetInt(key, 0) != 0) return;
      engine_->prefs().SetInt(key, 1);
      events.push_back(name);
    };
    host.send = [this](HttpRequest request, std::function<void(HttpResponse)> done) {
      requests.push_back(request);
      const double now = std::chrono::duration<double>(clock_.Now().time_since_epoch()).count();
      sendTimes.push_back(now);
      if (holdAnswers) {
        held.push_back(std::move(done));
        return;
      }
      Answer answer = answers.empty() ? Answer{} : answers.front();
      if (!answers.empty()) answers.pop_front();
      if (now < outageUntil) answer = Answer{503, "Service Unavailable"};
      HttpResponse response;
      response.status = answer.error == HttpError::None ? answer.status : 0;
      response.body = answer.body;
      response.error = answer.error;
      done(std::move(response));
    };
    tracker_->SetHost(std::move(host));
  }

  AdImpressionTracker& tracker() { return *tracker_; }
  engine::Engine& engine() { return *engine_; }
  std::unique_ptr<engine::PreferenceStore> TakeStore();

  // Runs frames of `seconds` real time, the fake wall clock moving along.
  void Run(double seconds, double frame = kFrame) {
    for (double t = 0; t < seconds; t += frame) {
      clock_.Advance(std::chrono::duration<double>(frame));
      engine_->RunFrame(frame);
    }
  }
  double Now() const { return std::chrono::duration<double>(clock_.Now().time_since_epoch()).count(); }
  // Answers the oldest held request.
  void Reply(HttpResponse response) {
    auto done = std::move(held.front());
    held.erase(held.begin());
    done(std::move(response));
  }
  // Whole seconds of real time between consecutive requests (waits end on a frame).
  std::vector<long> RequestGaps() const {
    std::vector<long> gaps;
    for (std::size_t i = 1; i < sendTimes.size(); ++i) {
      gaps.push_back(std::lround(sendTimes[i] - sendTimes[i - 1]));
    }
    return gaps;
  }
  std::string Field(std::size_t request, const char* key) const {
    return nlohmann::json::parse(requests[request].body).at(key).get<std::string>();
  }

  std::deque<Answer> answers;
  double outageUntil = 0;  // fake wall-clock second until which every request gets a 503
  bool holdAnswers = false;  // keep each completion in `held` until the test answers it
  std::vector<std::function<void(HttpResponse)>> held;
  std::vector<HttpRequest> requests;
  std::vector<double> sendTimes;  // fake wall-clock seconds at each request
  std::vector<std::string> events;

 private:
  // Declared before engine_ and therefore destroyed after it, because the tracker inside the
  // engine was given this address.
  engine::FakeUtcClock clock_;
  std::unique_ptr<engine::Engine> engine_;
  AdImpressionTracker* tracker_ = nullptr;
};

// The revenue in the record stays at 0.01 whatever the test passes to Track; the lifetime total
// follows Track's last argument.
nlohmann::ordered_json Impression(const char* id) {
  return nlohmann::ordered_json{{"auction_id", id}, {"revenue", 0.01}};
}

TEST(AdImpressionTracker, RevenueFloorsAreReportedOnceInOrderAndTheTotalIsStored) {
  TrackerWorld world;
  world.tracker().Initialize();
  world.tracker().Track(Impression("a"), "ironSource", 0.35);
  EXPECT_EQ(world.events, (std::vector<std::string>{"ad_revenue_over_0_1", "ad_revenue_over_0_2",
                                                    "ad_revenue_over_0_3"}));
  EXPECT_EQ(world.engine().prefs().GetString(AdImpressionTracker::kLifetimeRevenueKey), "0.35");
  // The total becomes 0.35 + 1.7 = 2.05. This one call adds four events to the three already sent,
  // ending with the floor at 2.
  world.tracker().Track(Impression("b"), "ironSource", 1.7);
  EXPECT_EQ(world.events.back(), "ad_revenue_over_2");
  EXPECT_EQ(world.events.size(), 7u);
  EXPECT_EQ(AdImpressionTracker::FloorEventName(1.0), "ad_revenue_over_1");
}

TEST(AdImpressionTracker, FloorsPassedBeforeARestartAreNotSentAgain) {
  TrackerWorld first;
  first.tracker().Initialize();
  first.tracker().Track(Impression("a"), "ironSource", 0.35);
  ASSERT_EQ(first.events.size(), 3u);
  // The next start: the same store, a new tracker whose floor index starts at 0 again.
  auto prefs = std::make_unique<engine::MemoryPreferenceStore>();
  // Both types are needed: the integers are the one-time event marks, the strings include the
  // revenue total. Entry values are text, so the integers are parsed back.
  for (const engine::PrefEntry& entry : first.engine().prefs().Entries()) {
    if (entry.type == engine::PrefType::Int) prefs->SetInt(entry.key, std::stoi(entry.value));
    if (entry.type == engine::PrefType::String) prefs->SetString(entry.key, entry.value);
  }
  TrackerWorld second(std::move(prefs));
  second.tracker().Initialize();
  EXPECT_NEAR(second.tracker().lifetimeRevenue, 0.35, 1e-12);
  // At 0.36 the new tracker passes the floors at 0.1, 0.2 and 0.3 again, and the copied marks hold
  // those events back. The next call reaches 0.46 and so the floor at 0.4, which has no mark.
  second.tracker().Track(Impression("b"), "ironSource", 0.01);
  EXPECT_TRUE(second.events.empty());
  second.tracker().Track(Impression("c"), "ironSource", 0.1);
  EXPECT_EQ(second.events, std::vector<std::string>{"ad_revenue_over_0_4"});
}

TEST(AdImpressionTracker, RecordsCarryTheirSourceAndUploadToTheMediationPath) {
  TrackerWorld world;
  world.tracker().Initialize();
  world.tracker().Track(Impression("a"), "ironSource", std::nullopt);
  world.tracker().Track(Impression("b"), "MoPub", std::nullopt);
  world.Run(0.5);
  ASSERT_EQ(world.requests.size(), 2u);
  EXPECT_EQ(world.requests[0].url, "https://impressions.example/send-data/ironsource/v1");
  EXPECT_EQ(world.requests[1].url, "https://impressions.example/send-data/v1");
  const auto body = nlohmann::json::parse(world.requests[0].body);
  EXPECT_EQ(body.at("auction_id"), "a");
  EXPECT_EQ(body.at("ad_mediation"), "ironSource");
  EXPECT_EQ(body.at("app_id"), "com.example.game");
  EXPECT_EQ(body.at("appsflyer_id"), "device-1");
  EXPECT_EQ(body.at("server_version"), "v1");
  // The record was made before the first frame, so it carries the clock's starting second, written
  // as text.
  EXPECT_EQ(body.at("event_timestamp"), "1700000000");
  ASSERT_FALSE(world.requests[0].headers.empty());
  EXPECT_EQ(world.requests[0].headers[0].second, "application/json");
  EXPECT_TRUE(world.tracker().impressionList.empty());
  EXPECT_FALSE(world.engine().prefs().HasKey(AdImpressionTracker::kListKey));
  EXPECT_FALSE(world.tracker().impressionSending);
}

TEST(AdImpressionTracker, TransportFailuresBackOffCubicallyInRealTimeAndNeverDrop) {
  TrackerWorld world;
  for (int i = 0; i < 3; ++i) world.answers.push_back({0, "", HttpError::Network});
  world.tracker().Initialize();
  world.engine().time().SetTimeScale(0.f);  // a menu holds the game clock
  world.tracker().Track(Impression("a"), "ironSource", std::nullopt);
  // The three waits add up to 1 + 8 + 27 = 36 seconds, so 40 leaves room for the fourth request,
  // which gets the default success.
  world.Run(40.0);
  ASSERT_EQ(world.requests.size(), 4u);
  EXPECT_EQ(world.RequestGaps(), (std::vector<long>{1, 8, 27}));
  EXPECT_NE(world.Field(3, "request_timestamp"), world.Field(0, "request_timestamp"));
  EXPECT_TRUE(world.tracker().impressionList.empty());
  EXPECT_EQ(world.tracker().failCount, 0.f);
}

TEST(AdImpressionTracker, RetryWaitsAreCubicAndCapped) {
  // The argument is the failure count: 6 gives 216, while 7 and 8 would give 343 and 512 and are
  // held at 300 seconds.
  const std::vector<double> expected{1, 8, 27, 64, 125, 216, 300, 300};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(AdImpressionTracker::RetryWaitSeconds(static_cast<float>(i + 1)), expected[i]) << i;
  }
}

// Only a refusal for good counts toward dropping a record: a 200 that is not "ok" and a
// client error other than 408 and 429. Everything else the server or the network says is
// "later", retried until it goes through.
TEST(AdImpressionTracker, OnlyRefusalsForGoodDropARecordAfterFiveTries) {
  struct Case {
    const char* what;
    Answer answer;
    bool refusal;
  };
  for (const Case& c : {Case{"error status", {200, R"({"status":"error","message":"bad"})"}, true},
                        Case{"unreadable body", {200, "<html>"}, true},
                        Case{"400", {400, "bad request"}, true},
                        Case{"404", {404, "no such path"}, true},
                        Case{"500", {500, "oops"}, false},
                        Case{"503", {503, "busy"}, false},
                        Case{"302", {302, ""}, false},
                        Case{"408", {408, "slow"}, false},
                        Case{"429", {429, "too many"}, false},
                        Case{"transport", {0, "", HttpError::Network}, false},
                        Case{"time-out", {0, "", HttpError::Timeout}, false}}) {
    TrackerWorld world;
    for (int i = 0; i < (c.refusal ? 5 : 8); ++i) world.answers.push_back(c.answer);
    world.tracker().Initialize();
    world.tracker().Track(Impression("first"), "ironSource", std::nullopt);
    world.tracker().Track(Impression("second"), "ironSource", std::nullopt);
    world.Run(0.5);
    EXPECT_EQ(world.tracker().impressionList.size(), 2u) << c.what << ": kept after one answer";
    EXPECT_EQ(world.tracker().refusals(), c.refusal ? 1 : 0) << c.what;
    // Waits of 1, 8, 27 ... seconds, capped at 300: eight failures take under 1100 s.
    world.Run(1500.0, 0.25);
    std::vector<std::string> sent;
    for (std::size_t i = 0; i < world.requests.size(); ++i) sent.push_back(world.Field(i, "auction_id"));
    // Refused: five tries, then the next record. Retried: the ninth try is answered "ok".
    std::vector<std::string> expected(c.refusal ? 5 : 9, "first");
    expected.push_back("second");
    EXPECT_EQ(sent, expected) << c.what;
    EXPECT_TRUE(world.tracker().impressionList.empty()) << c.what;
    EXPECT_EQ(world.tracker().failCount, 0.f) << c.what;
  }
}

// Ten minutes of 503s with a record added every minute: every record is kept and every one
// reaches the server, oldest first, once the outage ends.
TEST(AdImpressionTracker, ATenMinuteOutageKeepsEveryRecord) {
  TrackerWorld world;
  world.outageUntil = world.Now() + 600.0;
  world.tracker().Initialize();
  for (int minute = 0; minute < 10; ++minute) {
    world.tracker().Track(Impression(std::to_string(minute).c_str()), "ironSource", std::nullopt);
    world.Run(60.0, 0.25);
  }
  EXPECT_EQ(world.tracker().impressionList.size(), 10u);
  world.Run(600.0, 0.25);  // the outage is over; the back-off wait is at most 300 s
  EXPECT_TRUE(world.tracker().impressionList.empty());
  std::vector<std::string> delivered;
  for (std::size_t i = 0; i < world.requests.size(); ++i) {
    if (world.sendTimes[i] >= world.outageUntil) delivered.push_back(world.Field(i, "auction_id"));
  }
  EXPECT_EQ(delivered, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
}

// The bound trims the oldest records, but never the one whose answer is on the way; the
// answer then removes the record it acknowledges, and the removal is on disk at once.
TEST(AdImpressionTracker, TheRecordInFlightSurvivesTheBoundAndItsAnswerRemovesItDurably) {
  TrackerWorld world;
  world.holdAnswers = true;
  world.tracker().Initialize();
  for (std::size_t i = 0; i <= AdImpressionTracker::kMaxStoredRecords; ++i) {
    world.tracker().Track(Impression(std::to_string(i).c_str()), "ironSource", std::nullopt);
  }
  ASSERT_EQ(world.requests.size(), 1u);
  EXPECT_EQ(world.Field(0, "auction_id"), "0");
  const auto& list = world.tracker().impressionList;
  ASSERT_EQ(list.size(), AdImpressionTracker::kMaxStoredRecords);
  EXPECT_EQ(list[0].at("auction_id"), "0") << "the record in flight stays";
  EXPECT_EQ(list[1].at("auction_id"), "2") << "the oldest one not in flight went";

  HttpResponse ok;
  ok.status = 200;
  ok.body = R"({"status":"ok"})";
  world.Reply(ok);
  world.Run(0.1);
  ASSERT_EQ(world.requests.size(), 2u);
  EXPECT_EQ(world.Field(1, "auction_id"), "2");
  EXPECT_EQ(list.size(), AdImpressionTracker::kMaxStoredRecords - 1);
  EXPECT_EQ(list[0].at("auction_id"), "2");
  EXPECT_FALSE(world.engine().prefs().HasUnsavedChanges()) << "the removal is saved";
  const auto stored = nlohmann::json::parse(
      world.engine().prefs().GetString(AdImpressionTracker::kListKey));
  ASSERT_EQ(stored.size(), list.size());
  EXPECT_EQ(stored[0].at("auction_id"), "2");
}

TEST(AdImpressionTracker, PendingRecordsSurviveARestartAndTheListIsBounded) {
  auto first = std::make_unique<TrackerWorld>();
  first->tracker().SetHost({});  // no server address: everything stays stored
  first->tracker().Initialize();
  for (int i = 0; i < 502; ++i) {
    first->tracker().Track(Impression(std::to_string(i).c_str()), "ironSource", 0.001);
  }
  first->Run(0.2);
  // Ids run from 0 to 501. Dropping the two oldest leaves 2 to 501, which is 500 records.
  EXPECT_EQ(first->tracker().impressionList.size(), AdImpressionTracker::kMaxStoredRecords);
  const std::string stored = first->engine().prefs().GetString(AdImpressionTracker::kListKey);
  const std::string revenue =
      first->engine().prefs().GetString(AdImpressionTracker::kLifetimeRevenueKey);

  auto prefs = std::make_unique<engine::MemoryPreferenceStore>();
  prefs->SetString(AdImpressionTracker::kListKey, stored);
  prefs->SetString(AdImpressionTracker::kLifetimeRevenueKey, revenue);
  TrackerWorld second(std::move(prefs));
  second.tracker().Initialize();
  // 502 calls at 0.001 make 0.502, so a record pushed off the list still counts in the total. The
  // tolerance absorbs rounding from the repeated additions and the trip through text.
  EXPECT_NEAR(second.tracker().lifetimeRevenue, 0.502, 1e-9);
  // About 30 frames have to carry 500 uploads, so the tracker must go on to the next record within
  // the same frame when an answer comes at once.
  second.Run(0.5);
  ASSERT_EQ(second.requests.size(), AdImpressionTracker::kMaxStoredRecords);
  EXPECT_EQ(second.Field(0, "auction_id"), "2") << "the two oldest were dropped";
}

TEST(AdImpressionTracker, ACorruptStoredListStartsEmpty) {
  // Broken syntax and an object in place of an array both leave the list empty. In the array, the
  // number and the string are skipped and the object is kept, so a bad element does not cost its
  // neighbours.
  for (const char* text : {"{not json", R"({"a":1})", R"([1, "x", {"auction_id":"kept"}])"}) {
    auto prefs = std::make_unique<engine::MemoryPreferenceStore>();
    prefs->SetString(AdImpressionTracker::kListKey, text);
    prefs->SetString(AdImpressionTracker::kLifetimeRevenueKey, "abc");
    TrackerWorld world(std::move(prefs));
    world.tracker().SetHost({});
    world.tracker().Initialize();
    EXPECT_EQ(world.tracker().lifetimeRevenue, 0.0) << text;
    EXPECT_EQ(world.tracker().impressionList.size(), text[0] == '[' ? 1u : 0u) << text;
  }
}

}  // namespace
}  // namespace rampline::sdk
