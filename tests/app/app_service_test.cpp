/*
 * Checks how AppService answers the game with a wrapper behind it, without one, and while its
 * start-up routine is still running. A test that needs a wrapper installs a factory first, then
 * requests the service and runs Initialize. From then on the fake's remote table and flags steer
 * the service's answers, and its recorded fields show what was forwarded. The service and its
 * factories are static state shared by all tests, so the fixture resets them around each engine.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>

#include "app/AppService.h"
#include "app/RemoteParams.h"
#include "engine/Engine.h"

namespace rampline::app {
namespace {

using engine::Engine;
using engine::EngineConfig;

// A wrapper that answers from a table of remote values and records what it is asked.
class FakeWrapper final : public ITovikWrapper {
 public:
  std::map<std::string, std::string> remote;
  bool reviewMode = false;
  bool crossPromo = true;
  int initFrames = 0;  // frames the start-up routine waits
  // Shared, so that a test can keep a copy and still read the count after the service has
  // destroyed the wrapper.
  std::shared_ptr<int> deinitialized = std::make_shared<int>(0);
  std::string lastPlacement;

  engine::Routine Initialize() override {
    // With 0 the routine ends without giving up a frame. With 3 it suspends three times, which
    // holds the service in its initializing state long enough for a test to look at it.
    for (int i = 0; i < initFrames; ++i) co_await engine::NextFrame{};
  }
  void Deinitialize() override { ++*deinitialized; }
  std::string GetRemoteParameter(std::string_view key, std::string_view def) override {
    auto it = remote.find(std::string(key));
    // An empty stored value counts as missing, so the caller's default is returned in both cases.
    return it == remote.end() || it->second.empty() ? std::string(def) : it->second;
  }
  bool VideoAdReady(AdVariant) override { return true; }
  bool IsReviewMode() const override { return reviewMode; }
  bool IsCrossPromoActive() override { return crossPromo; }
  void ShowVideoAd(const std::string& placement, std::function<void(VideoResult)> cb) override {
    lastPlacement = placement;
    // Answers inside the call, so a test can check the result as soon as ShowVideoAd returns,
    // without running a frame.
    cb(VideoResult::Finished);
  }
  bool ShowInterstitial(const std::string& placement) override {
    lastPlacement = placement;
    return true;
  }
  void ForceInterstitial(const std::string& placement) override { lastPlacement = placement; }
  bool ShowBanner() override { return true; }
  void HideBanner() override {}
  bool ShouldShowRateUs() override { return true; }
  bool IsSafeModeActive() override { return true; }
  bool ManualBoostEnabled() override { return false; }
  std::vector<int> GetSceneOrder() override { return {2, 0}; }
};

class AppServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Static state from an earlier test's engine has to go before the new engine exists; otherwise
    // Instance() could still refuse because that engine had shut down.
    AppService::ResetForNewEngine();
    EngineConfig config;
    config.prefs = engine::MakeMemoryPreferenceStore();
    engine = std::make_unique<Engine>(std::move(config));
  }
  void TearDown() override {
    engine.reset();
    // The installed factory captures the fixture, so it must be removed before the fixture is
    // destroyed.
    AppService::SetFactories(nullptr, nullptr);
    AppService::ResetForNewEngine();
  }
  // Installs a wrapper factory whose wrapper the test can reach.
  void UseFakeWrapper(std::function<void(FakeWrapper&)> setup = nullptr) {
    AppService::SetFactories(
        [this, setup] {
          auto w = std::make_unique<FakeWrapper>();
          if (setup) setup(*w);
          // The service owns the wrapper. This plain pointer is null until the factory runs and
          // dangles once the service drops the wrapper.
          wrapper = w.get();
          return w;
        },
        nullptr);
  }
  void RunInitialize(AppService& service) {
    bool done = false;
    // The service and the flag are passed as parameters, not captured: the lambda is a temporary
    // that dies at the end of this statement, while the coroutine goes on in later frames. The
    // parameters live in the coroutine's own frame, and what they refer to outlives the loop
    // below.
    engine->routines().Start([](AppService& s, bool& d) -> engine::Routine {
      co_await s.Initialize();
      d = true;
    }(service, done));
    // The limit of ten frames turns a routine that never ends into a failed test instead of a
    // hang.
    for (int i = 0; i < 10 && !done; ++i) engine->RunFrame(1.0 / 60.0);
    ASSERT_TRUE(done);
  }

  std::unique_ptr<Engine> engine;
  FakeWrapper* wrapper = nullptr;
};

// Without a wrapper most answers are false, but the three gameplay switches at the end of the
// table are true, so a build with no SDK keeps those features open. The operations after the table
// must simply return.
TEST_F(AppServiceTest, EveryOperationHasItsFixedAnswerWithoutAWrapper) {
  AppService* service = AppService::Instance();
  ASSERT_NE(service, nullptr);
  struct Case {
    const char* name;
    std::function<bool(AppService&)> call;
    bool expected;
  };
  const Case cases[] = {
      {"VideoAdReady", [](AppService& s) { return s.VideoAdReady(AdVariant::NEW_CAR); }, false},
      {"IsReviewMode", [](AppService& s) { return s.IsReviewMode(); }, false},
      {"IsCrossPromoActive", [](AppService& s) { return s.IsCrossPromoActive(); }, false},
      {"IsVideoPlacementActive",
       [](AppService& s) { return s.IsVideoPlacementActive(AdVariant::FREE_UPGRADE); }, false},
      {"ShowInterstitial",
       [](AppService& s) { return s.ShowInterstitial(InterstitialPlacement::DefaultInterstitial); },
       false},
      {"ShowBanner", [](AppService& s) { return s.ShowBanner(); }, false},
      {"ShouldShowRateUs", [](AppService& s) { return s.ShouldShowRateUs(); }, false},
      {"IsSafeModeActive", [](AppService& s) { return s.IsSafeModeActive(); }, false},
      {"ShowUpgradeButtonsOnFirstLaunch",
       [](AppService& s) { return s.ShowUpgradeButtonsOnFirstLaunch(); }, true},
      {"SteeringUnlocked", [](AppService& s) { return s.SteeringUnlocked(); }, true},
      {"ManualBoostEnabled", [](AppService& s) { return s.ManualBoostEnabled(); }, true},
  };
  for (const Case& c : cases) EXPECT_EQ(c.call(*service), c.expected) << c.name;
  EXPECT_TRUE(service->GetLevelOrder().empty());
  EXPECT_EQ(service->TovikEventManager(), nullptr);
  bool called = false;
  service->ShowVideoAd(AdVariant::WIN_COINS_MULTIPLIER, [&](VideoResult) { called = true; });
  // A video request without a wrapper drops its callback, so a caller can't count on being
  // answered.
  EXPECT_FALSE(called);
  service->HideBanner();
  service->ForceShowInterstitial(InterstitialPlacement::DefaultInterstitial);
  service->Deinitialize();
}

TEST_F(AppServiceTest, InitializeWithoutAnSdkEndsAfterOneFrame) {
  AppService* service = AppService::Instance();
  bool done = false;
  engine->routines().Start([](AppService& s, bool& d) -> engine::Routine {
    co_await s.Initialize();
    d = true;
  }(*service, done));
  // The routine has to suspend once even with nothing to wait for, so a caller sees the same
  // asynchronous start with or without an SDK.
  EXPECT_FALSE(done);
  EXPECT_FALSE(service->IsInitialized());
  engine->RunFrame(1.0 / 60.0);
  EXPECT_TRUE(done);
  EXPECT_TRUE(service->IsInitialized());
  // Being initialized says that the start-up has ended, not that a wrapper exists.
  EXPECT_FALSE(service->HasWrapper());
}

TEST_F(AppServiceTest, RemoteSwitchesDefaultToOffWithAWrapperAndCompareWithoutCase) {
  UseFakeWrapper();
  AppService* service = AppService::Instance();
  RunInitialize(*service);
  ASSERT_NE(wrapper, nullptr);
  // The defaults turn round once a wrapper exists: these two switches were true without one and
  // are now false until the remote value says otherwise. Video placements are the opposite, active
  // until switched off.
  EXPECT_FALSE(service->SteeringUnlocked());
  EXPECT_FALSE(service->ShowUpgradeButtonsOnFirstLaunch());
  EXPECT_TRUE(service->IsVideoPlacementActive(AdVariant::NEW_CAR));

  // The values are set after the start and count at once, so the service asks the wrapper on each
  // call instead of keeping what it read during Initialize.
  wrapper->remote[RemoteParamKeys::STEERING_ENABLED] = "true";
  wrapper->remote[RemoteParamKeys::FIRST_LAUNCH_UPGRADE_BUTTONS] = "TrUe";
  wrapper->remote[RemoteParamKeys::VIDEO_PLACEMENT_CLAIM_CAR_ACTIVE] = "false";
  EXPECT_TRUE(service->SteeringUnlocked());
  EXPECT_TRUE(service->ShowUpgradeButtonsOnFirstLaunch());
  EXPECT_FALSE(service->IsVideoPlacementActive(AdVariant::NEW_CAR));
  // The car switch is tied to its own placement; another variant stays active.
  EXPECT_TRUE(service->IsVideoPlacementActive(AdVariant::OFFLINE_REWARD));
  EXPECT_FALSE(service->ManualBoostEnabled());
  EXPECT_EQ(service->GetLevelOrder(), (std::vector<int>{2, 0}));
}

TEST_F(AppServiceTest, ForwardsPlacementNamesAndBlocksCrossPromoInReviewMode) {
  UseFakeWrapper();
  AppService* service = AppService::Instance();
  RunInitialize(*service);
  EXPECT_TRUE(service->ShowInterstitial(InterstitialPlacement::DefaultInterstitial));
  EXPECT_EQ(wrapper->lastPlacement, "DefaultInterstitial");
  // Starts as Failed so that Finished can only have come from the callback.
  VideoResult result = VideoResult::Failed;
  service->ShowVideoAd(AdVariant::NEW_CAR_END_SCREEN, [&](VideoResult r) { result = r; });
  EXPECT_EQ(wrapper->lastPlacement, "NEW_CAR_END_SCREEN");
  EXPECT_EQ(result, VideoResult::Finished);

  EXPECT_TRUE(service->IsCrossPromoActive());
  // The fake still reports cross promotion as active, so the false below is the service's own
  // rule.
  wrapper->reviewMode = true;
  EXPECT_FALSE(service->IsCrossPromoActive());
}

TEST_F(AppServiceTest, VideoAdReadyIsFalseWhileInitializingAndDeinitializeDropsTheWrapper) {
  UseFakeWrapper([](FakeWrapper& w) { w.initFrames = 3; });
  AppService* service = AppService::Instance();
  // Started directly instead of through RunInitialize, because the test needs to stop in the
  // middle. Start runs the routine up to its first wait, so the wrapper already exists before any
  // frame has run.
  engine->routines().Start(service->Initialize());
  ASSERT_TRUE(service->HasWrapper());
  // The fake always says ready, so this false comes from the service's own check that the start
  // has finished.
  EXPECT_FALSE(service->VideoAdReady(AdVariant::NEW_CAR));
  for (int i = 0; i < 5; ++i) engine->RunFrame(1.0 / 60.0);
  ASSERT_TRUE(service->IsInitialized());
  EXPECT_TRUE(service->VideoAdReady(AdVariant::NEW_CAR));

  // Copied before Deinitialize, since the wrapper pointer can't be used after it.
  std::shared_ptr<int> deinitialized = wrapper->deinitialized;
  service->Deinitialize();
  EXPECT_EQ(*deinitialized, 1);
  EXPECT_FALSE(service->HasWrapper());
  EXPECT_TRUE(service->IsInitialized());
  EXPECT_FALSE(service->VideoAdReady(AdVariant::NEW_CAR));
  // With the wrapper gone the fixed answers apply again, so steering is back to true although no
  // remote value was set.
  EXPECT_TRUE(service->SteeringUnlocked());
}

}  // namespace
}  // namespace rampline::app
