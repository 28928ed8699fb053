#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/Engine.h"
#include "framework/core/ThreadUtility.h"
#include "sdk/AdImpressionTracker.h"
#include "support/RefusedAddress.h"
#include "support/ToolServerProcess.h"
#include "support/UniqueTempDir.h"

namespace rampline::sdk {
namespace {

// The impression-data server of tools/, run as a child process for one test, with its own
// scratch folder for the request log.
class ImpressionServer {
 public:
  explicit ImpressionServer(std::vector<std::string> args) {
    args.insert(args.begin(), {IMPRESSION_SERVER, "--log", logFile_});
    process_.Start(std::move(args));
  }
  const std::string& url() const { return process_.url(); }
  std::vector<std::string> LoggedPaths() const { return Logged("path"); }
  // The "auction_id" of every record the server was sent, in order.
  std::vector<std::string> LoggedRecords() const { return Logged("auction_id"); }

 private:
  std::vector<std::string> Logged(const char* key) const {
    std::vector<std::string> values;
    std::ifstream in(logFile_);
    for (std::string line; std::getline(in, line);) {
      const auto entry = nlohmann::json::parse(line);
      const auto& where = entry.contains(key) ? entry : entry.at("record");
      values.push_back(where.at(key).get<std::string>());
    }
    return values;
  }

 public:

 private:
  // Declared first: the server stops before its folder goes.
  rampline::testing::UniqueTempDir dir_{"rampline-impressions"};
  std::string logFile_ = (dir_.path() / "requests.jsonl").string();
  rampline::testing::ToolServerProcess process_;
};

// Drives an engine frame by frame in real time so the framework client's answers, handed
// to the main-thread queue, reach the tracker's routine.
struct UploadWorld {
  UploadWorld() {
    Talvane::Utility::ThreadUtility::RecordMainThread();
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{});
    tracker = engine->CreateObject("AdImpressionTracker")->AddComponent<AdImpressionTracker>();
  }
  // The tracker started against `serverUrl`, with one record of "ironSource" to upload.
  void TrackOne(const std::string& serverUrl, std::optional<double> revenue = std::nullopt) {
    AdImpressionTrackerHost host;
    host.serverUrl = serverUrl;
    tracker->SetHost(host);
    tracker->Initialize();
    tracker->Track({{"auction_id", "a"}}, "ironSource", revenue);
  }
  // Runs frames until `done` or `seconds` of the machine's time; each frame advances the
  // engine by `frame` seconds, so long back-off waits pass quickly.
  bool RunUntil(const std::function<bool()>& done, double seconds, double frame = 1.0 / 60.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      Talvane::Utility::ThreadUtility::InvokeAwaitingCallbacks();
      engine->RunFrame(frame);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  std::unique_ptr<engine::Engine> engine;
  AdImpressionTracker* tracker = nullptr;
};

TEST(ImpressionUpload, TheLocalServerTakesRecordsOnBothPaths) {
  ImpressionServer server({});
  ASSERT_FALSE(server.url().empty());
  UploadWorld world;
  world.TrackOne(server.url(), 0.02);
  world.tracker->Track({{"auction_id", "b"}}, "MoPub", std::nullopt);
  ASSERT_TRUE(world.RunUntil([&] { return world.tracker->impressionList.empty(); }, 20.0));
  EXPECT_EQ(server.LoggedPaths(),
            (std::vector<std::string>{"/send-data/ironsource/v1", "/send-data/v1"}));
  EXPECT_FALSE(world.engine->prefs().HasKey(AdImpressionTracker::kListKey));
}

TEST(ImpressionUpload, RefusalsAndAnUnreachableServerKeepTheRecord) {
  struct Case {
    std::vector<std::string> args;
    bool refused;  // an answer that counts against the record
  };
  for (const Case& c :
       {Case{{"--answer", "error"}, true}, Case{{"--answer", "status:400"}, true},
        Case{{"--answer", "status:503"}, false}, Case{{"--answer", "status:429"}, false},
        Case{{"--answer", "status:408"}, false}, Case{{"--answer", "status:302"}, false}}) {
    ImpressionServer server(c.args);
    UploadWorld world;
    world.TrackOne(server.url());
    ASSERT_TRUE(world.RunUntil([&] { return world.tracker->failCount >= 1.f; }, 20.0));
    EXPECT_EQ(world.tracker->impressionList.size(), 1u);
    EXPECT_EQ(world.tracker->refusals(), c.refused ? 1 : 0);
  }
  // Nobody listening: a transport failure, which never counts against the record.
  UploadWorld world;
  world.TrackOne(rampline::testing::RefusedLoopbackAddress());
  ASSERT_TRUE(world.RunUntil([&] { return world.tracker->failCount >= 1.f; }, 20.0));
  EXPECT_EQ(world.tracker->refusals(), 0);
  EXPECT_EQ(world.tracker->impressionList.size(), 1u);
}

// Far more 503s and redirects than the five refusals that drop a record: the record waits
// out the outage and reaches the server once it answers again.
TEST(ImpressionUpload, AnOutageLongerThanFiveTriesLosesNothing) {
  for (const char* status : {"status:503", "status:302"}) {
    ImpressionServer server({"--answer", status, "--answer-first", "8"});
    UploadWorld world;
    world.TrackOne(server.url());
    world.tracker->Track({{"auction_id", "b"}}, "ironSource", std::nullopt);
    // Eight failures wait 1 + 8 + 27 + 64 + 125 + 216 + 300 + 300 s of engine time.
    ASSERT_TRUE(world.RunUntil([&] { return world.tracker->impressionList.empty(); }, 30.0, 2.0))
        << status;
    std::vector<std::string> expected(9, "a");
    expected.push_back("b");
    EXPECT_EQ(server.LoggedRecords(), expected) << status;
  }
}

TEST(ImpressionUpload, ASlowServerHoldsTheQueueUntilItAnswers) {
  ImpressionServer server({"--delay", "0.5"});
  UploadWorld world;
  world.TrackOne(server.url());
  world.RunUntil([] { return false; }, 0.2);
  EXPECT_TRUE(world.tracker->impressionSending);
  EXPECT_EQ(world.tracker->impressionList.size(), 1u);
  ASSERT_TRUE(world.RunUntil([&] { return world.tracker->impressionList.empty(); }, 20.0));
}

}  // namespace
}  // namespace rampline::sdk
