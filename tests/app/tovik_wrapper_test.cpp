/*
 * Drives TovikWrapper, the layer between the game and the advert SDK, without a real SDK. Calls
 * going out end in FakeFacade, which counts them and answers remote values from a map; answers
 * coming back are simulated by raising Tovik's static events by hand. Time comes from a fake UTC
 * clock and stored state from in-memory preferences, so pacing, counters and saved moments are
 * exact. Tests that raise events first call Start(), which runs the wrapper's Initialize routine
 * and so subscribes it.
 */
#include "app/TovikWrapper.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/TovikSaveKeys.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/audio/Audio.h"
#include "engine/audio/AudioSystem.h"
#include "platform/ApplicationInfo.h"
#include "platform/Reachability.h"
#include "sdk/FirebaseRemoteConfig.h"
#include "sdk/Tovik.h"

namespace rampline::app {
namespace {

using Clock = std::chrono::system_clock;
using sdk::Tovik;

// The facade as the wrapper sees it: remote values from a map, every call counted,
// and a hook that runs inside the interstitial call (an SDK that answers at once).
class FakeFacade final : public ITovikFacade {
 public:
  // The transparent comparator lets RemoteValue look up a string_view without building a string. A
  // missing key and an empty value both read as "", so the wrapper cannot tell them apart through
  // this fake.
  std::map<std::string, std::string, std::less<>> remote;
  int interstitials = 0, rewarded = 0, banners = 0, bannerHides = 0, starts = 0;
  bool rewardedReady = true;
  bool initComplete = true;
  std::function<void()> insideShowInterstitial;

  void StartTovik() override { ++starts; }
  bool InitializationComplete() override { return initComplete; }
  void ShowInterstitial(const std::string&) override {
    ++interstitials;
    // The hook runs after the count but before the call returns, so the wrapper sees an SDK event
    // while still inside its own show call.
    if (insideShowInterstitial) insideShowInterstitial();
  }
  void ShowRewarded(const std::string&) override { ++rewarded; }
  bool IsRewardedReady(const std::string&) override { return rewardedReady; }
  void ShowBanner() override { ++banners; }
  void HideBanner() override { ++bannerHides; }
  std::string RemoteValue(std::string_view key) override {
    auto it = remote.find(key);
    return it == remote.end() ? "" : it->second;
  }
};

class TovikWrapperTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // PacingRules calls SetUp again while the fixture's first wrapper and engine are still alive,
    // so the wrapper must go before its engine is replaced.
    wrapper.reset();
    engine::EngineConfig config;
    config.prefs = engine::MakeMemoryPreferenceStore();
    auto clock = std::make_unique<engine::FakeUtcClock>(Clock::from_time_t(1767225600));
    utc = clock.get();
    config.utcClock = std::move(clock);
    engine = std::make_unique<engine::Engine>(std::move(config));
    audio = &engine::audio::InstallAudio(*engine, true);
    auto f = std::make_unique<FakeFacade>();
    facade = f.get();
    wrapper = std::make_unique<TovikWrapper>(std::move(f));
  }
  void TearDown() override {
    wrapper.reset();
    // PacingRules also runs TearDown itself, and the framework then runs it once more with the
    // engine already gone, hence the null check.
    if (engine) engine->Shutdown();
    engine.reset();
    // Reachability is process-wide and one test switches it off, so it is put back for the tests
    // that follow.
    platform::SetInternetReachability(platform::NetworkReachability::ReachableViaLocalArea);
  }
  // Subscribes the wrapper to the SDK's events and waits for the (fake) start.
  void Start() {
    // The three frames give the routine time to see that the fake reports a finished start. A
    // failed ASSERT here leaves only this helper, not the calling test.
    engine->routines().Start(wrapper->Initialize());
    for (int i = 0; i < 3; ++i) engine->RunFrame(1.0 / 60.0);
    ASSERT_TRUE(wrapper->IsInitializedFlag());
  }
  engine::PreferenceStore& prefs() { return engine->prefs(); }

  std::unique_ptr<engine::Engine> engine;
  // These three are borrowed: the engine owns the clock and the audio system, the wrapper owns the
  // facade. SetUp renews them, so a copy kept across a second SetUp would dangle.
  engine::FakeUtcClock* utc = nullptr;
  engine::audio::AudioSystem* audio = nullptr;
  FakeFacade* facade = nullptr;
  std::unique_ptr<TovikWrapper> wrapper;
};

TEST_F(TovikWrapperTest, PacingRules) {
  // Script: 'S' a placement call that must show, '-' one that must not, 'x' the
  // interstitial closes, 'f' it fails, 'w' 30 seconds pass.
  struct Case {
    const char* name;
    std::map<std::string, std::string, std::less<>> remote;
    const char* script;
  };
  // A call counts first and is then tested with "at least". With frequency 2, "-SfSx-S" runs:
  // count 1 refused, 2 shown, failure keeps 2, 3 shown, close resets to 0, 1 refused, 2 shown. The
  // time limit is inclusive as well: in "Sx-w-wS" the call after 30 seconds is refused and the one
  // at exactly 60 passes. Without a stored moment the elapsed time never grows, so "-w-w-" shows
  // nothing.
  const Case cases[] = {
      {"defaults: every call shows", {}, "SxSSfS"},
      {"unknown dependency: only the first-show rule", {{"INTERSTITIAL_AD_INTERVAL_DEPENDENCY", "xor"}}, "----"},
      {"unknown dependency with a first show",
       {{"INTERSTITIAL_AD_INTERVAL_DEPENDENCY", "nand"}, {"INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT", "2"}},
       "-Sx----"},
      {"first show at 3, then every 5th",
       {{"INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT", "3"}, {"INTERSTITIAL_AD_FREQUENCY_INTERVAL", "5"}},
       "--Sx----Sx----S"},
      {"a failed first show tries again at the 4th",
       {{"INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT", "3"}, {"INTERSTITIAL_AD_FREQUENCY_INTERVAL", "5"}},
       "--SfSx"},
      {"a failure leaves the counter running",
       {{"INTERSTITIAL_AD_FREQUENCY_INTERVAL", "2"}},
       "-SfSx-S"},
      {"time rule needs a stored moment",
       {{"INTERSTITIAL_AD_TIME_INTERVAL", "60"}},
       "-w-w-"},
      {"time rule after a reset",
       {{"INTERSTITIAL_AD_TIME_INTERVAL", "60"}, {"INTERSTITIAL_FIRST_SHOW_AT_PLACEMENT", "1"}},
       "Sx-w-wS"},
      {"or: either interval",
       {{"INTERSTITIAL_AD_INTERVAL_DEPENDENCY", "OR"}, {"INTERSTITIAL_AD_TIME_INTERVAL", "60"},
        {"INTERSTITIAL_AD_FREQUENCY_INTERVAL", "3"}},
       "--Sx-wwS"},
      {"switched off", {{"INTERSTITIALS_ACTIVE", "false"}}, "---"},
      {"out of range integer takes its default", {{"INTERSTITIAL_AD_FREQUENCY_INTERVAL", "99999999999"}}, "SS"},
  };
  for (const Case& c : cases) {
    // Each row needs fresh preferences, because the counter, the first-show mark and the stored
    // moment would otherwise leak into the next row.
    SetUp();
    facade->remote = c.remote;
    Start();
    int calls = 0;
    for (const char* step = c.script; *step; ++step) {
      switch (*step) {
        case 'S':
        case '-': {
          const int before = facade->interstitials;
          const bool shown = wrapper->ShowInterstitial("DefaultInterstitial");
          ++calls;
          EXPECT_EQ(shown, *step == 'S') << c.name << " at call " << calls;
          // The returned value and the facade's count must agree, so a call cannot claim an advert
          // without requesting one.
          EXPECT_EQ(facade->interstitials - before, shown ? 1 : 0) << c.name;
          break;
        }
        // The fake never closes an advert by itself; this event is what restarts the intervals,
        // and a script without 'x' keeps counting.
        case 'x': Tovik::InterstitialCloseEvent.Raise(); break;
        case 'f': Tovik::InterstitialFailEvent.Raise(); break;
        case 'w': utc->Advance(std::chrono::seconds(30)); break;
      }
    }
    TearDown();
  }
}

// With frequency 3 and the reset switched off, the counts go 1 refused, 2 refused through the
// skip, 3 shown. The skip is used up by one call, yet that call still adds to the counter.
TEST_F(TovikWrapperTest, SkippedCallsStillCountAndARewardedVideoResetsOrSkips) {
  facade->remote = {{"INTERSTITIAL_AD_FREQUENCY_INTERVAL", "3"}, {"RV_RESET_INT_QUEUE", "false"}};
  Start();
  EXPECT_FALSE(wrapper->ShowInterstitial("DefaultInterstitial"));
  wrapper->ShowVideoAd("WIN_COINS_MULTIPLIER", nullptr);
  Tovik::VideoCancelEvent.Raise();
  EXPECT_TRUE(wrapper->SkipNextInterstitial());
  EXPECT_FALSE(wrapper->ShowInterstitial("DefaultInterstitial"));  // consumed, counter 2
  EXPECT_EQ(prefs().GetInt(TovikSaveKeys::InterstitialPlacementCounter), 2);
  EXPECT_TRUE(wrapper->ShowInterstitial("DefaultInterstitial"));
  // With the default the video's end restarts the intervals instead.
  facade->remote.erase("RV_RESET_INT_QUEUE");
  Tovik::InterstitialCloseEvent.Raise();
  // This call raises the counter to 1 after the close, so the 0 read below can only come from the
  // video's end, and a failed video is enough for it.
  EXPECT_FALSE(wrapper->ShowInterstitial("DefaultInterstitial"));
  wrapper->ShowVideoAd("FREE_UPGRADE", nullptr);
  Tovik::VideoFailEvent.Raise();
  EXPECT_EQ(prefs().GetInt(TovikSaveKeys::InterstitialPlacementCounter), 0);
  EXPECT_EQ(prefs().GetInt(TovikSaveKeys::FirstIntertitialShown), 1);
}

TEST_F(TovikWrapperTest, LastInterstitialTimeKeepsItsEncoding) {
  // 2026-01-01T00:00:00Z: UTC ticks 639028224000000000 with the local-time mark.
  const Clock::time_point moment = Clock::from_time_t(1767225600);
  // The stored text is a signed 64-bit number: 100-nanosecond ticks since year 1, with the top bit
  // as the local-time mark. Here 1767225600 + 62135596800 gives 63902822400 seconds, times
  // 10,000,000 gives 639028224000000000 ticks, and the top bit turns that into the negative value.
  EXPECT_EQ(TovikWrapper::EncodeInterstitialTime(moment), "-8584343812854775808");
  EXPECT_EQ(TovikWrapper::DecodeInterstitialTime("-8584343812854775808"), moment);
  // A value stored by an earlier version with the UTC mark reads the same moment.
  EXPECT_EQ(TovikWrapper::DecodeInterstitialTime(std::to_string(639028224000000000LL | 0x4000000000000000LL)),
            moment);
  Start();
  Tovik::InterstitialCloseEvent.Raise();
  // The close event stores the fake clock's present moment, which is why it equals the constant
  // above and why 90 seconds of advance read back as 90.
  EXPECT_EQ(prefs().GetString(TovikSaveKeys::LastInterstitialTime), "-8584343812854775808");
  utc->Advance(std::chrono::seconds(90));
  EXPECT_DOUBLE_EQ(wrapper->SecondsSinceLastReset(), 90.0);
}

// Stored moments centuries away (an edited store, a restored backup) are malformed, not
// arithmetic that overflows; the years a device clock can read are kept.
TEST_F(TovikWrapperTest, ImpossibleLastInterstitialTimesAreMalformed) {
  // With the top two bits set aside as the mark, these texts hold tick counts of 0, 1 or
  // 4611686018427387903, which is year 1 or a year past 14,000.
  for (const char* text : {"0", "1", "-1", "4611686018427387903", "-4611686018427387904", "9223372036854775807"}) {
    EXPECT_FALSE(TovikWrapper::DecodeInterstitialTime(text)) << text;
  }
  for (const std::time_t seconds : {std::time_t{0} + 86400, std::time_t{4102444800}}) {  // 1970-01-02, 2100
    const Clock::time_point moment = Clock::from_time_t(seconds);
    EXPECT_EQ(TovikWrapper::DecodeInterstitialTime(TovikWrapper::EncodeInterstitialTime(moment)), moment) << seconds;
  }
}

// Counters stored at the int maximum stay there: interstitials and the rate-us offer keep
// coming instead of stopping for good behind a wrapped, negative count.
TEST_F(TovikWrapperTest, StoredCountersSaturateAtTheirMaximum) {
  constexpr int kMax = std::numeric_limits<int>::max();
  prefs().SetInt(TovikSaveKeys::InterstitialPlacementCounter, kMax);
  prefs().SetInt(TovikSaveKeys::RateUsCounter, kMax);
  prefs().SetInt(TovikSaveKeys::RateUsWasShown, 1);
  facade->remote = {{"INTERSTITIAL_AD_FREQUENCY_INTERVAL", "3"}};
  Start();
  // The maximum is well above the interval of 3, so the call shows. No close event follows, so the
  // counter is not reset and must still read the maximum, where one more addition would have
  // overflowed.
  EXPECT_TRUE(wrapper->ShowInterstitial("DefaultInterstitial"));
  EXPECT_EQ(prefs().GetInt(TovikSaveKeys::InterstitialPlacementCounter), kMax);
  EXPECT_TRUE(wrapper->ShouldShowRateUs());
  EXPECT_EQ(prefs().GetInt(TovikSaveKeys::RateUsCounter), 0);
}

TEST_F(TovikWrapperTest, MalformedLastInterstitialTimeCountsAsNoneLoggedOnceAndIsRewritten) {
  prefs().SetString(TovikSaveKeys::LastInterstitialTime, "yesterday");
  // The frequency of 100 is out of reach in this test, so under "or" only the time rule can let an
  // advert through.
  facade->remote = {{"INTERSTITIAL_AD_TIME_INTERVAL", "10"}, {"INTERSTITIAL_AD_INTERVAL_DEPENDENCY", "or"},
                    {"INTERSTITIAL_AD_FREQUENCY_INTERVAL", "100"}};
  int warnings = 0;
  const int token = engine::EngineLog::Subscribe([&](const engine::LogEntry& e) {
    if (e.level == engine::LogLevel::Warning && e.message.find("LastInterstitialTime") != std::string::npos) ++warnings;
  });
  Start();
  // The hour makes the difference visible: if the malformed text were taken for some old moment,
  // the 10 second rule would pass at once.
  utc->Advance(std::chrono::hours(1));
  EXPECT_FALSE(wrapper->ShowInterstitial("DefaultInterstitial"));  // elapsed 0 < 10
  EXPECT_FALSE(wrapper->ShowInterstitial("DefaultInterstitial"));
  // The callback refers to a local counter, so it must be removed before the test returns.
  engine::EngineLog::Unsubscribe(token);
  EXPECT_EQ(warnings, 1);
  Tovik::InterstitialCloseEvent.Raise();
  EXPECT_TRUE(TovikWrapper::DecodeInterstitialTime(prefs().GetString(TovikSaveKeys::LastInterstitialTime)));
  // The close has reset the counter too, so this show rests on 11 seconds being at least 10,
  // measured from the rewritten moment.
  utc->Advance(std::chrono::seconds(11));
  EXPECT_TRUE(wrapper->ShowInterstitial("DefaultInterstitial"));
}

TEST_F(TovikWrapperTest, ShowingAdIsClearedByAFailureReportedInsideTheCall) {
  Start();
  // The wrapper has to mark the advert as showing and mute the game before it calls the facade.
  // Done afterwards, that would overwrite what this failure has just cleared, leaving the game
  // silent behind an advert that does not exist.
  facade->insideShowInterstitial = [] { Tovik::InterstitialFailEvent.Raise(); };
  EXPECT_TRUE(wrapper->ShowInterstitial("DefaultInterstitial"));
  EXPECT_FALSE(wrapper->IsShowingAd());
  EXPECT_FLOAT_EQ(audio->globalVolume(), 1.f);
  wrapper->ForceInterstitial("DefaultInterstitial");
  EXPECT_FALSE(wrapper->IsShowingAd());
  // Without the hook nothing ends the advert, so the mark and the mute must now stay in place.
  facade->insideShowInterstitial = nullptr;
  wrapper->ForceInterstitial("DefaultInterstitial");
  EXPECT_TRUE(wrapper->IsShowingAd());
  EXPECT_FLOAT_EQ(audio->globalVolume(), 0.f);
  EXPECT_EQ(prefs().GetInt(TovikSaveKeys::InterstitialPlacementCounter), 1) << "forcing counts nothing";
}

TEST_F(TovikWrapperTest, VideosMuteTheGameAndReportTheirResultOnce) {
  Start();
  std::vector<VideoResult> results;
  wrapper->ShowVideoAd("WIN_COINS_MULTIPLIER", [&](VideoResult r) { results.push_back(r); });
  EXPECT_FLOAT_EQ(audio->globalVolume(), 0.f);
  EXPECT_TRUE(wrapper->IsShowingAd());
  Tovik::VideoSuccessEvent.Raise();
  Tovik::VideoCancelEvent.Raise();  // no receiver left
  EXPECT_EQ(results, std::vector<VideoResult>{VideoResult::Finished});
  EXPECT_FLOAT_EQ(audio->globalVolume(), 1.f);
  // No callback: the receiver of an unfinished earlier request stays.
  wrapper->ShowVideoAd("NEW_CAR", [&](VideoResult r) { results.push_back(r); });
  // The new request passes no receiver, so the cancel below goes to the callback of the request
  // before it, once.
  wrapper->ShowVideoAd("NEW_CAR", nullptr);
  Tovik::VideoCancelEvent.Raise();
  EXPECT_EQ(results, (std::vector<VideoResult>{VideoResult::Finished, VideoResult::Canceled}));
  wrapper->Deinitialize();
  wrapper->ShowVideoAd("NEW_CAR", [&](VideoResult r) { results.push_back(r); });
  Tovik::VideoSuccessEvent.Raise();
  EXPECT_EQ(results.size(), 2u) << "unsubscribed";
}

TEST_F(TovikWrapperTest, VideoReadinessNeedsTheNetworkAndTheCarSwitch) {
  Start();
  EXPECT_TRUE(wrapper->VideoAdReady(AdVariant::NEW_CAR));
  // The switch is read without regard to case and covers NEW_CAR alone; the end-screen variant
  // stays ready.
  facade->remote["VIDEO_PLACEMENT_CLAIM_CAR_ACTIVE"] = "False";
  EXPECT_FALSE(wrapper->VideoAdReady(AdVariant::NEW_CAR));
  EXPECT_TRUE(wrapper->VideoAdReady(AdVariant::NEW_CAR_END_SCREEN));
  // The facade still reports a loaded video, so the missing network is the only ground for
  // refusing.
  platform::SetInternetReachability(platform::NetworkReachability::NotReachable);
  EXPECT_FALSE(wrapper->VideoAdReady(AdVariant::WIN_COINS_MULTIPLIER));
}

TEST_F(TovikWrapperTest, ReviewModeFollowsEachFetch) {
  platform::SetApplicationVersion("1.4.2");
  Start();
  struct Step {
    const char* value;
    bool review;
  };
  // Only the first two version parts are compared. With application version 1.4.2, "1.4", "1.4.0"
  // and "1.4.9" switch review mode on, while "1.5.0" and "0" switch it off again. While it is on,
  // interstitials and banners are refused.
  for (const Step& s : {Step{"1.4", true}, Step{"0", false}, Step{"1.4.9", true}, Step{"1.5.0", false},
                        Step{"1.4.0", true}, Step{"0", false}}) {
    facade->remote["REVIEW_MODE"] = s.value;
    sdk::FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Raise();
    EXPECT_EQ(wrapper->IsReviewMode(), s.review) << s.value;
    EXPECT_EQ(wrapper->ShowInterstitial("DefaultInterstitial"), !s.review) << s.value;
    facade->remote["BANNERS_ACTIVE"] = "TRUE";
    EXPECT_EQ(wrapper->ShowBanner(), !s.review) << s.value;
    // Safe mode reads true in every step, whichever way review mode goes.
    EXPECT_EQ(wrapper->IsSafeModeActive(), true) << s.value;
  }
  // The application version is process-wide, so it goes back to its default for later tests.
  platform::SetApplicationVersion(platform::kDefaultApplicationVersion);
  EXPECT_EQ(TovikWrapper::ShortenVersion("1.4.2"), "1.4");
  EXPECT_EQ(TovikWrapper::ShortenVersion("1.4"), "1.4");
  EXPECT_EQ(TovikWrapper::ShortenVersion("7"), "7");
  EXPECT_EQ(TovikWrapper::ShortenVersion("1.2.3.4"), "1.2");
}

TEST_F(TovikWrapperTest, RateUsOverThirtyLevelEnds) {
  Start();
  std::vector<int> offers;
  for (int end = 1; end <= 30; ++end) {
    if (wrapper->ShouldShowRateUs()) offers.push_back(end);
  }
  // With default settings the first offer comes at the 8th level end and later ones every 10: 8,
  // 18, 28.
  EXPECT_EQ(offers, (std::vector<int>{8, 18, 28}));
  EXPECT_TRUE(wrapper->SkipNextInterstitial());
  EXPECT_FALSE(wrapper->ShowInterstitial("DefaultInterstitial")) << "skipped after the offer";
  const int counter = prefs().GetInt(TovikSaveKeys::RateUsCounter);
  prefs().SetInt(TovikSaveKeys::AlreadyRated, 1);
  // Once the player has rated, level ends are no longer counted, which the unchanged counter
  // proves.
  for (int end = 0; end < 20; ++end) EXPECT_FALSE(wrapper->ShouldShowRateUs());
  EXPECT_EQ(prefs().GetInt(TovikSaveKeys::RateUsCounter), counter);
  // The rated mark is cleared so that the remote switch alone explains the next refusal, which
  // leaves the counter untouched too.
  prefs().SetInt(TovikSaveKeys::AlreadyRated, 0);
  facade->remote["RATE_US_POPUP_ENABLED"] = "FALSE";
  EXPECT_FALSE(wrapper->ShouldShowRateUs());
  EXPECT_EQ(prefs().GetInt(TovikSaveKeys::RateUsCounter), counter);
}

TEST_F(TovikWrapperTest, SceneOrderAndIntegerParameters) {
  struct Order {
    const char* text;
    std::vector<int> order;
  };
  // One bad item discards the whole list instead of being left out: "1,,2", "1,x" and the trailing
  // comma in "4," all give an empty order. Spaces around a number and a leading sign are accepted.
  for (const Order& o : {Order{"", {}}, Order{"2,0,1", {2, 0, 1}}, Order{" 3 , 4", {3, 4}}, Order{"1,,2", {}},
                         Order{"1,x", {}}, Order{"+5,-1", {5, -1}}, Order{"4,", {}}}) {
    facade->remote["SCENE_ORDER"] = o.text;
    EXPECT_EQ(wrapper->GetSceneOrder(), o.order) << "'" << o.text << "'";
  }
  struct Int {
    const char* text;
    int value;
  };
  // The whole text must be one decimal int, or the caller's default is returned: "1.5" gives 7 and
  // not 1, "0x10" gives 7 and not 0 or 16, and 99999999999 does not fit an int.
  for (const Int& i : {Int{"", 7}, Int{" 12 ", 12}, Int{"+3", 3}, Int{"-3", -3}, Int{"1.5", 7}, Int{"abc", 7},
                       Int{"99999999999", 7}, Int{"0x10", 7}}) {
    facade->remote["N"] = i.text;
    EXPECT_EQ(wrapper->GetRemoteParameterInt("N", 7), i.value) << "'" << i.text << "'";
  }
  facade->remote.erase("N");
  EXPECT_EQ(wrapper->GetRemoteParameterInt("N", 7), 7);
}

TEST_F(TovikWrapperTest, StartWaitsForTheSdkAtMostTwelveSeconds) {
  facade->initComplete = false;
  engine->routines().Start(wrapper->Initialize());
  // 660 frames of 1/60 second make 11 seconds, just short of the limit; the 120 frames after them
  // reach 13 and pass it.
  for (int i = 0; i < 60 * 11; ++i) engine->RunFrame(1.0 / 60.0);
  EXPECT_FALSE(wrapper->IsInitializedFlag());
  for (int i = 0; i < 60 * 2; ++i) engine->RunFrame(1.0 / 60.0);
  EXPECT_TRUE(wrapper->IsInitializedFlag()) << "the boot goes on after a timed-out start";
  // The two flags part here: the boot counts as finished, while the SDK itself is still reported
  // as not started.
  EXPECT_FALSE(wrapper->TovikInitialized());
  // A late start still counts.
  Tovik::InitializationStartEvent.Raise();
  EXPECT_TRUE(wrapper->TovikInitialized());
}

}  // namespace
}  // namespace rampline::app
