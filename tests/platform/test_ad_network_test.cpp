/*
 * Checks how a test advert network loads, shows, closes, rewards and records adverts, using
 * simulated frame time instead of waiting. Apart from the settings parser's test, each test turns
 * a small JSON object into a NetworkWorld, calls the network, runs frames and then reads the names
 * its callbacks left behind. Callbacks arrive only while frames run, so a check straight after a
 * call sees the state before any answer. Init has to come before a load can finish, and an
 * interstitial has to be loaded before it can be shown. StandinSettings is shared by the whole
 * process, so the test that changes it puts it back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/ui/Image.h"
#include "engine/ui/Ui.h"
#include "platform/StandinSettings.h"
#include "platform/TestAdNetwork.h"
#include "support/UniqueTempDir.h"

namespace rampline::platform {
namespace {

// Gives a nested brace list the type nlohmann::json at the call. A list whose elements are all
// pairs starting with a string becomes an object, so {{"seed", 7}} reads as {"seed": 7}; other
// lists become arrays.
nlohmann::json Settings(nlohmann::json j) { return j; }

// An engine driven frame by frame (1/60 s each), with the network installed and
// every callback it raises written to one list in order.
class NetworkWorld {
 public:
  // The order matters: the network is installed on a finished engine, and listening starts before
  // a test can call Init or run a frame, so no callback of the test's own calls is missed.
  explicit NetworkWorld(nlohmann::json settings = nlohmann::json::object()) {
    engine::EngineConfig config;
    config.prefs = engine::MakeMemoryPreferenceStore();
    engine_ = std::make_unique<engine::Engine>(std::move(config));
    engine::ui::InstallUi(*engine_);  // the back key reaches the advert through the UI
    network_ = &TestAdNetwork::Install(*engine_, TestAdNetworkSettings::FromJson(settings));
    Listen();
  }
  // Shuts down in the destructor's body, while seen_ is still alive. Members go in reverse order,
  // seen_ before engine_, so a callback raised any later would write to a destroyed list.
  ~NetworkWorld() { engine_->Shutdown(); }

  TestAdNetwork& network() { return *network_; }
  engine::Engine& engine() { return *engine_; }
  // Returned by mutable reference so that a test can clear the loading callbacks and then compare
  // the rest exactly.
  std::vector<std::string>& seen() { return seen_; }

  // Adding 0.5 rounds to the nearest frame, where plain truncation could lose one if the product
  // falls just below a whole number. 0.4 s runs 24 frames and 0.05 s runs 3.
  void RunSeconds(double seconds) {
    const int frames = static_cast<int>(seconds * 60.0 + 0.5);
    for (int i = 0; i < frames; ++i) engine_->RunFrame(1.0 / 60.0);
  }
  int Count(const std::string& name) const {
    return static_cast<int>(std::count(seen_.begin(), seen_.end(), name));
  }
  // Position of the first `name`, or -1.
  int IndexOf(const std::string& name) const {
    auto it = std::find(seen_.begin(), seen_.end(), name);
    return it == seen_.end() ? -1 : static_cast<int>(it - seen_.begin());
  }

 private:
  void Listen() {
    TestAdNetwork& n = *network_;
    // Makes a handler that takes whatever arguments an event passes and drops them, so one helper
    // fits events of different signatures. It keeps the pointer, not a copy of the text, so the
    // name must be a string literal.
    auto add = [this](const char* name) {
      return [this, name](auto&&...) { seen_.push_back(name); };
    };
    n.InterstitialReady.Subscribe(add("InterstitialReady"));
    n.InterstitialLoadFailed.Subscribe(add("InterstitialLoadFailed"));
    n.InterstitialOpened.Subscribe(add("InterstitialOpened"));
    n.InterstitialShowSucceeded.Subscribe(add("InterstitialShowSucceeded"));
    n.InterstitialShowFailed.Subscribe(add("InterstitialShowFailed"));
    n.InterstitialClicked.Subscribe(add("InterstitialClicked"));
    n.InterstitialClosed.Subscribe(add("InterstitialClosed"));
    n.RewardedOpened.Subscribe(add("RewardedOpened"));
    n.RewardedRewarded.Subscribe(add("RewardedRewarded"));
    n.RewardedClosed.Subscribe(add("RewardedClosed"));
    n.RewardedShowFailed.Subscribe(add("RewardedShowFailed"));
    n.RewardedClicked.Subscribe(add("RewardedClicked"));
    // The flag is folded into the name, so that gaining and losing a video can be told apart in
    // the list.
    n.RewardedAvailabilityChanged.Subscribe([this](bool available) {
      seen_.push_back(available ? "RewardedAvailable" : "RewardedUnavailable");
    });
    n.ImpressionData.Subscribe([this](const AdImpressionData& data) {
      seen_.push_back("Impression");
      revenue += data.revenue;
    });
  }

  std::unique_ptr<engine::Engine> engine_;
  // Borrowed from Install; this class does not delete it.
  TestAdNetwork* network_ = nullptr;
  std::vector<std::string> seen_;

 public:
  // Sum over all impressions of this world. Clearing seen() does not reset it.
  double revenue = 0.0;
};

TEST(TestAdNetworkTest, InterstitialLoadsAfterItsDelayAndNeverAnswersInsideTheCall) {
  NetworkWorld world(Settings({{"interstitial", {{"loadDelay", 0.5}}}}));
  TestAdNetwork& n = world.network();
  n.Init("key");
  n.LoadInterstitial();
  n.LoadInterstitial();  // one load outstanding at a time
  EXPECT_TRUE(world.seen().empty());
  EXPECT_FALSE(n.IsInterstitialReady());
  // 24 frames make 0.4 s, short of the 0.5 s delay; the 12 after them make 0.6 s, past it. The two
  // checks so bracket the delay.
  world.RunSeconds(0.4);
  EXPECT_EQ(world.Count("InterstitialReady"), 0);
  world.RunSeconds(0.2);
  EXPECT_EQ(world.Count("InterstitialReady"), 1);
  EXPECT_TRUE(n.IsInterstitialReady());
  EXPECT_EQ(n.loadCount(AdFormat::Interstitial), 1);
}

TEST(TestAdNetworkTest, LoadsBeforeInitWaitForIt) {
  NetworkWorld world(Settings({{"interstitial", {{"loadDelay", 0.0}}}}));
  world.network().LoadInterstitial();
  // With no load delay, a whole second without an answer can only be the wait for Init. The load
  // is not asked for again afterwards, so it must have been remembered.
  world.RunSeconds(1);
  EXPECT_EQ(world.Count("InterstitialReady"), 0);
  world.network().Init("key");
  world.RunSeconds(0.1);
  EXPECT_EQ(world.Count("InterstitialReady"), 1);
}

TEST(TestAdNetworkTest, ScriptedLoadFailureThenSeededFill) {
  // The first load fails by script; a fill rate of 0 fails every other one, 1 fills.
  for (double fill : {0.0, 1.0}) {
    // The script holds one outcome, so only the first load uses it and the second falls to the
    // fill rate. At rate 0 the totals are two failures and no advert, at rate 1 one failure and
    // one advert.
    NetworkWorld world(Settings(
        {{"interstitial", {{"loadDelay", 0.0}, {"fillRate", fill}, {"outcomes", {"loadFail"}}}}}));
    TestAdNetwork& n = world.network();
    n.Init("key");
    n.LoadInterstitial();
    world.RunSeconds(0.1);
    EXPECT_EQ(world.Count("InterstitialLoadFailed"), 1) << fill;
    n.LoadInterstitial();
    world.RunSeconds(0.1);
    EXPECT_EQ(world.Count("InterstitialReady"), fill > 0 ? 1 : 0) << fill;
    EXPECT_EQ(world.Count("InterstitialLoadFailed"), fill > 0 ? 1 : 2) << fill;
  }
}

TEST(TestAdNetworkTest, SameSeedSameFills) {
  // Each call builds a new world, so two runs share nothing but the seed.
  auto fills = [](uint64_t seed) {
    NetworkWorld world(
        Settings({{"seed", seed}, {"interstitial", {{"loadDelay", 0.0}, {"fillRate", 0.5}}}}));
    world.network().Init("key");
    std::string pattern;
    for (int i = 0; i < 24; ++i) {
      world.network().LoadInterstitial();
      world.RunSeconds(0.05);
      pattern += world.network().IsInterstitialReady() ? 'F' : '-';
      if (world.network().IsInterstitialReady()) {
        // Showing uses up the ready advert, so the next round's letter comes from a new load. The
        // 6 s give the advert time to close first.
        world.network().ShowInterstitial("p");
        world.RunSeconds(6);
      }
    }
    return pattern;
  };
  EXPECT_EQ(fills(7), fills(7));
  // Both letters must occur; a pattern of one letter would pass the equality check whatever the
  // seed did.
  EXPECT_NE(fills(7).find('F'), std::string::npos);
  EXPECT_NE(fills(7).find('-'), std::string::npos);
}

TEST(TestAdNetworkTest, HeadlessInterstitialOpensReportsRevenueAndClosesAfterItsCountdown) {
  // A rewarded video starts loading by itself after Init. Its 100 s delay keeps its availability
  // callback out of the exact list compared below.
  NetworkWorld world(
      Settings({{"interstitial", {{"loadDelay", 0.0}, {"duration", 2.0}, {"revenue", 0.25}}},
                {"rewarded", {{"loadDelay", 100.0}}}}));
  TestAdNetwork& n = world.network();
  n.Init("key");
  n.LoadInterstitial();
  world.RunSeconds(0.1);
  world.seen().clear();
  n.ShowInterstitial("DefaultInterstitial");
  EXPECT_TRUE(world.seen().empty()) << "a callback inside the show call";
  EXPECT_TRUE(n.onScreen());
  EXPECT_FALSE(n.IsInterstitialReady()) << "an advert is shown once";
  // 1.5 s is inside the 2 s countdown, so the advert has opened and paid but not closed. One more
  // second brings the total to 2.5 s and closes it.
  world.RunSeconds(1.5);
  EXPECT_EQ(world.seen(), (std::vector<std::string>{"InterstitialOpened",
                                                    "InterstitialShowSucceeded", "Impression"}));
  EXPECT_DOUBLE_EQ(world.revenue, 0.25);
  world.RunSeconds(1.0);
  EXPECT_FALSE(n.onScreen());
  EXPECT_EQ(world.Count("InterstitialClosed"), 1);
}

TEST(TestAdNetworkTest, CappedPlacementAndNothingLoadedFailTheShow) {
  NetworkWorld world(Settings(
      {{"interstitial", {{"loadDelay", 0.0}, {"duration", 0.1}, {"capping", {{"P", 1}}}}}}));
  TestAdNetwork& n = world.network();
  n.Init("key");
  n.ShowInterstitial("P");  // nothing loaded
  world.RunSeconds(0.1);
  EXPECT_EQ(world.Count("InterstitialShowFailed"), 1);
  n.LoadInterstitial();
  world.RunSeconds(0.1);
  EXPECT_FALSE(n.IsInterstitialPlacementCapped("P"));
  // This show uses the cap of 1 for P. The half second after it lets the 0.1 s advert finish
  // before the next load.
  n.ShowInterstitial("P");
  world.RunSeconds(0.5);
  EXPECT_TRUE(n.IsInterstitialPlacementCapped("P"));
  EXPECT_FALSE(n.IsInterstitialPlacementCapped("Other"));
  // An advert is given time to load again, so the second failure comes from the cap and not from
  // an empty slot as the first did.
  n.LoadInterstitial();
  world.RunSeconds(0.1);
  n.ShowInterstitial("P");
  world.RunSeconds(0.1);
  EXPECT_EQ(world.Count("InterstitialShowFailed"), 2);
  EXPECT_EQ(n.State()["capped"]["interstitial"], nlohmann::json::array({"P"}));
}

TEST(TestAdNetworkTest, RewardedOutcomesAsScripted) {
  struct Case {
    const char* name;
    nlohmann::json rewarded;
    std::vector<std::string> after;  // callbacks after the show, in order, reward timing aside
    // Whether exactly one reward is expected.
    bool rewarded_;
  };
  const Case cases[] = {
      {"complete, reward before close",
       {{"outcomes", {"complete"}}},
       {"RewardedOpened", "RewardedRewarded", "RewardedClosed"},
       true},
      {"complete, reward after close",
       {{"outcomes", {"complete"}}, {"rewardTiming", "afterClose"}, {"rewardDelay", 0.5}},
       {"RewardedOpened", "RewardedClosed", "RewardedRewarded"},
       true},
      {"cancel", {{"outcomes", {"cancel"}}}, {"RewardedOpened", "RewardedClosed"}, false},
      {"show failure", {{"outcomes", {"showFail"}}}, {"RewardedShowFailed"}, false},
      {"second close",
       {{"secondClose", true}},
       {"RewardedOpened", "RewardedRewarded", "RewardedClosed", "RewardedClosed"},
       true},
  };
  for (const Case& c : cases) {
    // Copied because the cases are const; the common delay and duration are then set over it.
    nlohmann::json rewarded = c.rewarded;
    rewarded["loadDelay"] = 0.0;
    rewarded["duration"] = 1.0;
    NetworkWorld world(Settings({{"rewarded", rewarded}}));
    TestAdNetwork& n = world.network();
    n.Init("key");
    world.RunSeconds(0.1);
    ASSERT_TRUE(n.IsRewardedVideoAvailable()) << c.name;
    world.seen().clear();
    n.ShowRewardedVideo("WIN_COINS_MULTIPLIER");
    // Long enough for the slowest case: a 1 s countdown, then a reward 0.5 s after the close.
    world.RunSeconds(3.0);
    std::vector<std::string> shown;
    // Leaves out impressions and availability changes, whose place in the order is not under test
    // here.
    for (const std::string& s : world.seen()) {
      if (s.starts_with("Rewarded") && s != "RewardedAvailable" && s != "RewardedUnavailable")
        shown.push_back(s);
    }
    EXPECT_EQ(shown, c.after) << c.name;
    EXPECT_EQ(world.Count("RewardedRewarded") == 1, c.rewarded_) << c.name;
    // A new video loads by itself after each show.
    EXPECT_TRUE(n.IsRewardedVideoAvailable()) << c.name;
  }
}

TEST(TestAdNetworkTest, InAWindowTheAdvertWaitsForItsCloseButton) {
  NetworkWorld world(
      Settings({{"autoClose", false}, {"rewarded", {{"loadDelay", 0.0}, {"duration", 2.0}}}}));
  TestAdNetwork& n = world.network();
  n.Init("key");
  world.RunSeconds(0.1);
  n.ShowRewardedVideo("FREE_UPGRADE");
  world.RunSeconds(1.0);
  // Pressed through the UI tree by path, so the check also proves that the object exists there.
  // The click comes 1 s into the 2 s countdown and must not close the advert.
  ASSERT_TRUE(engine::ui::PressByPath(world.engine(), "TestAdNetwork/Advert/ClickArea"));
  world.RunSeconds(0.1);
  EXPECT_EQ(world.Count("RewardedClicked"), 1);
  world.RunSeconds(5.0);
  EXPECT_TRUE(n.onScreen()) << "closes only when the player closes it";
  EXPECT_EQ(world.Count("RewardedRewarded"), 1) << "earned when the countdown ended";
  ASSERT_TRUE(engine::ui::PressByPath(world.engine(), "TestAdNetwork/Advert/Close"));
  world.RunSeconds(0.1);
  EXPECT_FALSE(n.onScreen());
  EXPECT_EQ(world.Count("RewardedClosed"), 1);
  EXPECT_FALSE(engine::ui::PressByPath(world.engine(), "TestAdNetwork/Advert/Close"))
      << "gone with the advert";
}

// The advert hides the game completely, and the back key closes it as its close button does.
TEST(TestAdNetworkTest, TheAdvertIsOpaqueAndTheBackKeyClosesIt) {
  NetworkWorld world(Settings({{"autoClose", false}, {"interstitial", {{"loadDelay", 0.0}}}}));
  TestAdNetwork& n = world.network();
  n.Init("key");
  n.LoadInterstitial();
  world.RunSeconds(0.1);
  n.ShowInterstitial("DefaultInterstitial");
  world.RunSeconds(6.0);
  ASSERT_TRUE(n.onScreen());
  engine::SceneObject* advert = world.engine().FindByPath("TestAdNetwork/Advert");
  ASSERT_NE(advert, nullptr);
  EXPECT_EQ(advert->GetComponent<engine::ui::Image>()->color.a, 1.f);
  // The key is handled in the frames run next, so the closing is checked after them.
  world.engine().input().InjectKey("escape", true);
  world.RunSeconds(0.1);
  EXPECT_FALSE(n.onScreen());
  EXPECT_EQ(world.Count("InterstitialClosed"), 1);
}

TEST(TestAdNetworkTest, ClosedBeforeTheCountdownEndsEarnsNothing) {
  NetworkWorld world(Settings({{"rewarded", {{"loadDelay", 0.0}, {"duration", 5.0}}}}));
  world.network().Init("key");
  world.RunSeconds(0.1);
  world.network().ShowRewardedVideo("OFFLINE_REWARD");
  world.RunSeconds(2.0);
  world.network().PressClose();
  // Runs to 7 s after the show, past the 5 s countdown, so a reward that was merely late would be
  // caught.
  world.RunSeconds(5.0);
  EXPECT_EQ(world.Count("RewardedClosed"), 1);
  EXPECT_EQ(world.Count("RewardedRewarded"), 0);
}

TEST(TestAdNetworkTest, MalformedSettingsKeepTheirDefaultsWithAWarning) {
  std::vector<std::string> warnings;
  const int token = engine::EngineLog::Subscribe([&](const engine::LogEntry& e) {
    if (e.level == engine::LogLevel::Warning) warnings.push_back(e.message);
  });
  // Seven values are wrong, one warning each: seed, fillRate, loadDelay, outcomes, the cap of P,
  // rewardTiming and banner. One unknown outcome drops the whole list, "complete" included.
  const TestAdNetworkSettings s =
      TestAdNetworkSettings::FromJson({{"seed", -3},
                                       {"interstitial",
                                        {{"fillRate", 2.0},
                                         {"loadDelay", "soon"},
                                         {"outcomes", {"complete", "explode"}},
                                         {"capping", {{"P", -1}}}}},
                                       {"rewarded", {{"rewardTiming", "whenever"}}},
                                       {"banner", "big"}});
  // The handler refers to the local warnings list, so it must be gone before the test returns.
  engine::EngineLog::Unsubscribe(token);
  const TestAdNetworkSettings defaults;
  EXPECT_EQ(s.seed, defaults.seed);
  EXPECT_EQ(s.interstitial.fillRate, defaults.interstitial.fillRate);
  EXPECT_EQ(s.interstitial.loadDelay, defaults.interstitial.loadDelay);
  EXPECT_TRUE(s.interstitial.outcomes.empty());
  EXPECT_TRUE(s.interstitial.capping.empty());
  EXPECT_FALSE(s.rewarded.rewardAfterClose);
  EXPECT_EQ(warnings.size(), 7u);
}

TEST(TestAdNetworkTest, CallsAndCallbacksAreRecordedAsJsonLines) {
  rampline::testing::UniqueTempDir dir("rampline-adnet");
  StandinOptions options;
  options.dataDir = dir.path();
  // Set before the world exists, so that the record of Init already goes to the temporary folder.
  StandinSettings::Set(options, nlohmann::json::object());
  {
    NetworkWorld world(Settings({{"interstitial", {{"loadDelay", 0.0}}}}));
    world.network().Init("key");
    world.network().LoadInterstitial();
    world.RunSeconds(0.1);
  }
  // Records are buffered; without the flush the file could be read before the lines reach it.
  StandinSettings::FlushRecords();
  std::ifstream in(StandinSettings::RecordFile(TestAdNetwork::kRecordName));
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);) {
    const nlohmann::json record = nlohmann::json::parse(line);
    names.push_back(record["kind"].get<std::string>() + ":" + record["name"].get<std::string>());
  }
  // Puts the shared settings back, so that later tests do not record into a folder that is removed
  // with this test.
  StandinSettings::Set({}, nlohmann::json::object());
  EXPECT_EQ(names, (std::vector<std::string>{"call:Init", "call:LoadInterstitial",
                                             "callback:InterstitialReady"}));
}

}  // namespace
}  // namespace rampline::platform
