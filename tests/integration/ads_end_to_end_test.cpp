// The whole game headless with the SDK and the test ad network: a lost level
// shows an interstitial with the sound off and its close brings the sound back and
// restarts the pacing; the end screen's multiplier video pays, a cancelled one not.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "GameHost.h"
#include "app/AppService.h"
#include "app/TovikSaveKeys.h"
#include "engine/Engine.h"
#include "engine/audio/AudioSystem.h"
#include "game/level/GameControllerScript.h"
#include "game/ui/UIController.h"
#include "platform/CrashReporter.h"
#include "platform/Standins.h"
#include "platform/TestAdNetwork.h"
#include "sdk/Tovik.h"
#include "support/UniqueTempDir.h"

namespace rampline {
namespace {

namespace fs = std::filesystem;
using platform::AdFormat;

class AdsEndToEnd : public ::testing::Test {
 protected:
  void Start(const nlohmann::json& adNetwork) {
    // Several tests in one process: each starts with the process-wide state of a fresh start.
    sdk::Tovik::ResetForNewEngine();
    app::AppService::ResetForNewEngine();
    dir_ = rampline::testing::MakeUniqueTempDir("rampline-ads-e2e");
    std::ofstream(dir_ / "standins.json") << nlohmann::json{{"adNetwork", adNetwork}}.dump();
    cli::HostSettings settings;
    settings.headless = true;
    settings.nullRenderer = true;
    settings.dataDir = dir_;
    settings.contentRoot = RAMPLINE_CONTENT_DIR;
    host_ = std::make_unique<cli::GameHost>(settings);
    platform::StandinOptions options;
    options.dataDir = dir_;
    options.headless = true;
    platform::InstallStandins(host_->engine(), options);
    ASSERT_TRUE(host_->Boot({}));
    // The course scene, the provider started and both formats loaded.
    ASSERT_TRUE(RunUntil(
        [&] {
          auto* n = engine().GetSystem<platform::TestAdNetwork>();
          return Level() && sdk::Tovik::InitializationComplete() && n && n->interstitialLoaded() &&
                 n->rewardedAvailable();
        },
        60 * 60))
        << "the game with its adverts did not come up";
  }
  void TearDown() override {
    host_.reset();
    std::error_code ec;
    if (!dir_.empty()) fs::remove_all(dir_, ec);
  }

  engine::Engine& engine() { return host_->engine(); }
  platform::TestAdNetwork& network() { return *engine().GetSystem<platform::TestAdNetwork>(); }
  game::GameControllerScript* Level() {
    return engine().FindObjectOfType<game::GameControllerScript>();
  }
  float Volume() { return engine::audio::AudioSystem::Of(engine())->globalVolume(); }
  // Tests the condition before each frame, so one that already holds costs no frames, and once
  // more after the last. A limit of 60 means at most 60 frames and 61 checks.
  bool RunUntil(const std::function<bool()>& done, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      host_->Run(1);
    }
    return done();
  }
  // A short run that ends on the end screen without its target reached.
  void PlayToEndScreen() {
    game::GameControllerScript* level = Level();
    level->StartLevel();
    host_->Run(60);
    level->_score = 10.f;  // a reward worth multiplying
    level->ShowEndScreen();
    ASSERT_TRUE(level->_endScreen);
    ASSERT_FALSE(level->_levelUp);
  }

  std::unique_ptr<cli::GameHost> host_;
  fs::path dir_;
};

TEST_F(AdsEndToEnd, MultiplierVideoPaysAndALostLevelShowsAnInterstitialInSilence) {
  Start({{"rewarded", {{"loadDelay", 0.2}, {"duration", 2.0}}},
         {"interstitial", {{"loadDelay", 0.2}, {"duration", 2.0}}}});
  PlayToEndScreen();
  game::GameControllerScript* level = Level();
  // Taken before the video, since the payout changes this same field and the test needs the old
  // value to compare with.
  const int reward = level->_totalReward;
  ASSERT_GT(reward, 0);
  level->uiController->ShowEndScreenAd();
  ASSERT_TRUE(RunUntil([&] { return network().onScreen(); }, 60));
  EXPECT_EQ(Volume(), 0.f);
  ASSERT_TRUE(RunUntil([&] { return !network().onScreen(); }, 60 * 5));
  // The payout may come some frames after the advert leaves the screen, so it gets its own wait of
  // up to 180 frames.
  ASSERT_TRUE(RunUntil([&] { return level->_totalReward != reward; }, 60 * 3))
      << "the video did not pay";
  EXPECT_GT(level->_totalReward, reward);
  EXPECT_EQ(Volume(), 1.f);

  // Collect, then the lost level's interstitial.
  ASSERT_TRUE(RunUntil([&] { return network().interstitialLoaded(); }, 60 * 3));
  level->CheckForWindowsBeforeEnd();
  // The window check may already have requested the next scene; ending the level as well would
  // then be a second request.
  if (!level->nextSceneRequested()) level->EndLevel();
  // No frame has run since the request, so this proves the mute does not wait for the advert to
  // appear.
  EXPECT_EQ(Volume(), 0.f) << "muted as the interstitial is asked for";
  ASSERT_TRUE(RunUntil([&] { return network().onScreen(); }, 60));
  EXPECT_EQ(network().onScreenFormat(), AdFormat::Interstitial);
  EXPECT_EQ(Volume(), 0.f);
  ASSERT_TRUE(RunUntil([&] { return !network().onScreen(); }, 60 * 5));
  host_->Run(2);
  EXPECT_EQ(Volume(), 1.f);
  EXPECT_EQ(engine().prefs().GetInt(app::TovikSaveKeys::InterstitialPlacementCounter), 0);
  EXPECT_EQ(engine().prefs().GetInt(app::TovikSaveKeys::FirstIntertitialShown), 1);
  EXPECT_FALSE(engine().prefs().GetString(app::TovikSaveKeys::LastInterstitialTime).empty());
}

TEST_F(AdsEndToEnd, ACancelledMultiplierVideoPaysNothing) {
  // Only the rewarded format is configured here, yet Start still waits for an interstitial to load
  // as well.
  Start({{"rewarded", {{"loadDelay", 0.2}, {"duration", 2.0}, {"outcomes", "cancel"}}}});
  PlayToEndScreen();
  game::GameControllerScript* level = Level();
  const int reward = level->_totalReward;
  level->uiController->ShowEndScreenAd();
  ASSERT_TRUE(RunUntil([&] { return network().onScreen(); }, 60));
  ASSERT_TRUE(RunUntil([&] { return !network().onScreen(); }, 60 * 5));
  // A missing payout can't be waited for, so the test runs 120 frames and then checks that the
  // reward stayed the same.
  host_->Run(60 * 2);  // past the provider's grace period
  EXPECT_EQ(level->_totalReward, reward);
  EXPECT_EQ(Volume(), 1.f);
  EXPECT_EQ(engine().prefs().GetInt("tovik_canceled_video"), 1);
}

// A routine that dies of an exception: its line reaches crash reporting with its text, as
// the exception policy's lines do.
class ThrowingRoutine final : public engine::Component {
 public:
  void OnFirstFrame() override { StartRoutine(Throw()); }

 private:
  static engine::Routine Throw() {
    co_await engine::NextFrame{};
    throw std::runtime_error("the routine broke");
  }
};

TEST_F(AdsEndToEnd, ARoutineThatDiesOfAnExceptionReachesCrashReporting) {
  ASSERT_NO_FATAL_FAILURE(Start({{"interstitial", {{"loadDelay", 0.0}}}, {"rewarded", {{"loadDelay", 0.0}}}}));
  engine().CreateObject("Thrower")->AddComponent<ThrowingRoutine>();
  auto forwarded = [] {
    for (const std::string& message : platform::CrashReporter::Shared().RecentMessages()) {
      if (message == "routine ended by an exception: the routine broke") return true;
    }
    return false;
  };
  EXPECT_TRUE(RunUntil(forwarded, 10));
}

// In a window the test adverts wait for their close button; the bot presses it once the
// countdown has run, as a player would, and plays on past the first interstitial.
// So does the privacy popup of a first start: the bot accepts it as a player would.
TEST(AutoplayWithAdverts, TheBotClosesAnAdvertThatWaitsForItsCloseButton) {
  rampline::testing::UniqueTempDir dir("rampline-ads-autoplay");
  std::ofstream(dir.path() / "standins.json")
      << R"({"adNetwork": {"autoClose": false}, "privacyPopup": {"acceptAfterSeconds": -1}})";
  sdk::Tovik::ResetForNewEngine();
  app::AppService::ResetForNewEngine();
  cli::HostSettings settings;
  settings.headless = true;
  settings.nullRenderer = true;
  settings.autoplay = true;
  settings.dataDir = dir.path();
  settings.contentRoot = RAMPLINE_CONTENT_DIR;
  ::testing::internal::CaptureStdout();
  {
    cli::GameHost host(settings);
    ASSERT_TRUE(host.Boot({}));
    host.Run(60 * 60);
    host.Shutdown();
  }
  const std::string out = ::testing::internal::GetCapturedStdout();
  int attempts = 0;
  for (size_t at = out.find("attempt "); at != std::string::npos; at = out.find("attempt ", at + 1)) {
    ++attempts;
  }
  EXPECT_GE(attempts, 3) << out;
  std::ifstream records(dir.path() / "standins" / "adNetwork.jsonl");
  int closedByPlayer = 0, closedAlone = 0;
  for (std::string line; std::getline(records, line);) {
    closedByPlayer += line.find("\"CloseByPlayer\"") != std::string::npos;
    closedAlone += line.find("\"CloseByItself\"") != std::string::npos;
  }
  EXPECT_GE(closedByPlayer, 1);
  EXPECT_EQ(closedAlone, 0);
}

}  // namespace
}  // namespace rampline
