/*
 * Plays short ad sessions against a configurable test network and checks what the provider
 * reports. A typical session describes the network in JSON, builds a ProviderWorld from it, calls
 * the provider and lets simulated time pass. It then compares event counts, the network's load and
 * show counts, and counters kept in preferences. The waits are chosen from the delays in that JSON
 * and must change with them. Installed applications, social settings, native classes and the
 * tracker maker are process-wide, so the tests that set them also reset them.
 */
#include "sdk/IronSourceProvider.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "ad_test_support.h"
#include "platform/InstalledApplications.h"
#include "platform/SocialAdSettings.h"
#include "platform/TestAdNetwork.h"
#include "sdk/AdImpressionTracking.h"
#include "sdk/FirebaseBinding.h"

namespace rampline::sdk {
namespace {

using platform::AdFormat;
using platform::TestAdNetwork;
using testing::AdWorld;

class ProviderWorld : public AdWorld {
 public:
  // The network is installed before the provider exists, and the handlers are attached before a
  // test can call Initialize, so events raised during startup are counted too.
  explicit ProviderWorld(const nlohmann::json& network) {
    network_ = &TestAdNetwork::Install(engine(), platform::TestAdNetworkSettings::FromJson(network));
    provider_ = Add<IronSourceProvider>(IronSourceProvider::kObjectName);
    // The generic lambda drops whatever arguments an event carries, so one helper serves all of
    // them. It keeps the bare name pointer, so pass string literals only.
    auto count = [this](const char* name) { return [this, name](auto&&...) { ++events[name]; }; };
    provider_->AdFailEvent.Subscribe(count("AdFail"));
    provider_->EndOfAdEvent.Subscribe(count("EndOfAd"));
    provider_->InterstitialCachedSuccessfulEvent.Subscribe(count("InterstitialCached"));
    provider_->InterstitialDisplayEvent.Subscribe(count("InterstitialDisplay"));
    provider_->GetInterstitialRequestEvent.Subscribe(count("InterstitialRequest"));
    provider_->VideoSuccessEvent.Subscribe(count("VideoSuccess"));
    provider_->VideoCaneceledEvent.Subscribe(count("VideoCanceled"));
    provider_->VideoFailEvent.Subscribe(count("VideoFail"));
    provider_->VideoDisplayEvent.Subscribe(count("VideoDisplay"));
  }
  IronSourceProvider& provider() { return *provider_; }
  TestAdNetwork& network() { return *network_; }
  int Pref(const char* key) { return engine().prefs().GetInt(key, 0); }
  // Looking up an event that never came yields 0, which lets a test expect none. A misspelt name
  // also reads as 0, so use the exact strings from the constructor.
  std::map<std::string, int> events;

 private:
  TestAdNetwork* network_ = nullptr;
  IronSourceProvider* provider_ = nullptr;
};

// Loads asked for at odd moments (during a show, while one is loaded for a capped
// placement) are answered, so the outstanding-load flag never outlives its load and
// interstitials keep loading for the rest of the run.
TEST(IronSourceProviderTest, LoadsAskedForDuringAShowOrWhileLoadedAreAnswered) {
  ProviderWorld world(nlohmann::json({{"interstitial",
                        {{"loadDelay", 0.2}, {"duration", 1.0}, {"capping", {{"Capped", 1}}}}}}));
  IronSourceProvider& p = world.provider();
  p.Initialize(false);
  p.StartCachingInterstitial();
  world.Seconds(0.3);
  ASSERT_TRUE(p.IsInterstitialReady("Other"));
  p.ShowAdWithLocation("Capped");
  world.Seconds(0.1);
  EXPECT_FALSE(p.IsInterstitialReady("Other")) << "on screen: nothing to show";
  // By the end of this wait 1.6 s have passed since the show began: 1.0 s on screen and 0.2 s for
  // a load leave 0.4 s to spare.
  world.Seconds(1.5);  // the show ends; whatever loads were asked for have answered
  EXPECT_FALSE(p.WhileCachingInterstitial());
  ASSERT_TRUE(p.IsInterstitialReady("Other")) << "interstitials still load after the show";
  // Loaded, but capped for this placement: the load asked for is answered at once.
  p.ShowAdWithLocation("Capped");
  world.Frames(2);
  EXPECT_FALSE(p.WhileCachingInterstitial());
  p.ShowAdWithLocation("Other");
  EXPECT_TRUE(p.IsAdShow());
}

TEST(IronSourceProviderTest, OneOutstandingLoadCappingAndOneEndPerShow) {
  ProviderWorld world(nlohmann::json({{"interstitial",
                        {{"loadDelay", 0.5}, {"duration", 1.0}, {"secondClose", true}, {"capping", {{"Capped", 1}}}}}}));
  IronSourceProvider& p = world.provider();
  p.Initialize(false);
  // Two readiness questions and a direct request all come before the 0.5 s load can answer;
  // together they may cause only one load and one request event.
  EXPECT_FALSE(p.IsInterstitialReady("Capped"));
  EXPECT_FALSE(p.IsInterstitialReady("Capped"));
  p.StartCachingInterstitial();
  EXPECT_EQ(world.network().loadCount(AdFormat::Interstitial), 1);
  EXPECT_EQ(world.events["InterstitialRequest"], 1);
  world.Seconds(0.6);
  EXPECT_EQ(world.events["InterstitialCached"], 1);
  EXPECT_FALSE(p.WhileCachingInterstitial());
  ASSERT_TRUE(p.IsInterstitialReady("Capped"));
  p.ShowAdWithLocation("Capped");
  p.ShowAdWithLocation("Capped");  // ignored while one is on screen
  EXPECT_TRUE(p.IsAdShow());
  EXPECT_EQ(world.network().showCount(AdFormat::Interstitial, "Capped"), 1);
  // The show closes at 1.0 s and the next load starts then, so its answer is due near 1.5 s. A
  // load is counted when it starts, so 2 is right here whether or not it has answered; the further
  // 0.6 s below make sure it has.
  world.Seconds(1.5);
  EXPECT_EQ(world.events["InterstitialDisplay"], 1);
  EXPECT_EQ(world.events["EndOfAd"], 1) << "the network reported two closes";
  EXPECT_FALSE(p.IsAdShow());
  EXPECT_EQ(world.network().loadCount(AdFormat::Interstitial), 2) << "the next load follows the close";
  world.Seconds(0.6);
  EXPECT_FALSE(p.IsInterstitialReady("Capped")) << "loaded, but the placement is capped";
  EXPECT_TRUE(p.IsInterstitialReady("Other"));
  EXPECT_EQ(world.network().loadCount(AdFormat::Interstitial), 2) << "a capped placement starts no load";
}

TEST(IronSourceProviderTest, AutomaticCachingLoadsOneFrameAfterStartAndShowFailureReloads) {
  ProviderWorld world(nlohmann::json({{"interstitial", {{"loadDelay", 0.0}, {"outcomes", {"showFail"}}}}}));
  IronSourceProvider& p = world.provider();
  p.Initialize(true);
  EXPECT_EQ(world.events["InterstitialRequest"], 0);
  world.Frames(1);
  EXPECT_EQ(world.events["InterstitialRequest"], 1);
  // These frames let the zero-delay load answer, so the show below fails through the configured
  // outcome and not for want of an ad.
  world.Frames(2);
  p.ShowAdWithLocation("DefaultInterstitial");
  world.Frames(2);
  EXPECT_EQ(world.events["AdFail"], 1);
  EXPECT_EQ(world.events["InterstitialRequest"], 2);
}

TEST(IronSourceProviderTest, RewardGracePeriodAndCounters) {
  struct Case {
    const char* name;
    nlohmann::json rewarded;
    const char* result;
    // Expected values of the two stored counters. A cancelled video counts in both, a failed show
    // in neither.
    int showed, canceled;
  };
  const Case cases[] = {
      {"reward before close", {}, "VideoSuccess", 1, 0},
      {"reward half a second after close", {{"rewardTiming", "afterClose"}, {"rewardDelay", 0.5}}, "VideoSuccess", 1, 0},
      {"reward too late", {{"rewardTiming", "afterClose"}, {"rewardDelay", 1.5}}, "VideoCanceled", 1, 1},
      {"closed without reward", {{"outcomes", {"cancel"}}}, "VideoCanceled", 1, 1},
      {"show failed", {{"outcomes", {"showFail"}}}, "VideoFail", 0, 0},
  };
  for (const Case& c : cases) {
    // The table is const, so each case is completed in a copy. An empty {} entry is a JSON null,
    // which the first assignment by key turns into an object.
    nlohmann::json rewarded = c.rewarded;
    rewarded["loadDelay"] = 0.0;
    rewarded["duration"] = 1.0;
    ProviderWorld world(nlohmann::json({{"rewarded", rewarded}}));
    IronSourceProvider& p = world.provider();
    p.Initialize(false);
    world.Frames(2);
    ASSERT_TRUE(p.IsVideoAvailable("WIN_COINS_MULTIPLIER")) << c.name;
    p.ShowVideo("WIN_COINS_MULTIPLIER");
    EXPECT_TRUE(p.IsVideoShowed()) << c.name;
    // The video closes at 1.0 s, so this looks 0.2 s into the grace period, before the late
    // rewards due at 1.5 s and 2.5 s. VideoFail is left out of the sum because a failed show may
    // report sooner.
    world.Seconds(1.2);
    EXPECT_EQ(world.events["VideoSuccess"] + world.events["VideoCanceled"], 0)
        << c.name << ": nothing before the grace period ends";
    // The clock now stands at 3.2 s, past the reward due at 2.5 s, so the check for a single
    // result also proves that a late reward adds nothing to the cancel.
    world.Seconds(2.0);
    EXPECT_FALSE(p.IsVideoShowed()) << c.name;
    EXPECT_EQ(world.events[c.result], 1) << c.name;
    EXPECT_EQ(world.events["VideoSuccess"] + world.events["VideoCanceled"] + world.events["VideoFail"], 1) << c.name;
    EXPECT_EQ(world.Pref(IronSourceProvider::kShowedVideoKey), c.showed) << c.name;
    EXPECT_EQ(world.Pref(IronSourceProvider::kCanceledVideoKey), c.canceled) << c.name;
  }
}

// A second video started inside the first one's grace period: each keeps its own reward,
// whether the first one's reward came before or after its close.
TEST(IronSourceProviderTest, ASecondVideoInsideTheGraceKeepsTheFirstOnesReward) {
  for (const char* timing : {"beforeClose", "afterClose"}) {
    ProviderWorld world(nlohmann::json(
        {{"rewarded", {{"loadDelay", 0.0}, {"duration", 1.0}, {"rewardTiming", timing}, {"rewardDelay", 0.1}}}}));
    IronSourceProvider& p = world.provider();
    p.Initialize(false);
    world.Frames(2);
    p.ShowVideo("WIN_COINS_MULTIPLIER");
    // Stepping by frame finds the close itself, so the 0.3 s below is measured from it. The limit
    // of 180 frames turns a video that never closes into a failed assertion instead of an endless
    // loop.
    for (int frame = 0; frame < 180 && p.IsVideoShowed(); ++frame) world.Frames(1);
    ASSERT_FALSE(p.IsVideoShowed()) << timing;
    world.Seconds(0.3);  // inside the first one's grace
    ASSERT_TRUE(p.IsVideoAvailable("WIN_COINS_MULTIPLIER")) << timing;
    p.ShowVideo("WIN_COINS_MULTIPLIER");
    // Long enough for the second video's 1.0 s and its grace period. Two successes and no cancel
    // mean the second show did not make the first one lose its reward.
    world.Seconds(4.0);
    EXPECT_EQ(world.events["VideoSuccess"], 2) << timing;
    EXPECT_EQ(world.events["VideoCanceled"], 0) << timing;
    EXPECT_EQ(world.Pref(IronSourceProvider::kCanceledVideoKey), 0) << timing;
  }
}

TEST(IronSourceProviderTest, ShowingWithoutAVideoFailsOneFrameLater) {
  ProviderWorld world(nlohmann::json({{"rewarded", {{"fillRate", 0.0}}}}));
  IronSourceProvider& p = world.provider();
  p.Initialize(false);
  p.ShowVideo("NEW_CAR");
  // The failure is not raised inside ShowVideo, so the caller has returned before its handler
  // runs.
  EXPECT_EQ(world.events["VideoFail"], 0);
  world.Frames(1);
  EXPECT_EQ(world.events["VideoFail"], 1);
  EXPECT_EQ(world.Pref(IronSourceProvider::kShowedVideoKey), 0);
}

TEST(IronSourceProviderTest, CancelRate) {
  struct Case {
    int showed, canceled;
    float rate;
  };
  // The rate is canceled / showed in percent: 1 of 4 gives 25. 5 of 4 would be 125 but is held at
  // 100, and a showed count of zero or less gives 0.
  for (const Case& c : {Case{0, 0, 0.f}, Case{0, 3, 0.f}, Case{4, 0, 0.f}, Case{4, 1, 25.f}, Case{4, 5, 100.f},
                        Case{4, 4, 100.f}, Case{-2, 1, 0.f}}) {
    EXPECT_FLOAT_EQ(IronSourceProvider::VideoCancelRate(c.showed, c.canceled), c.rate) << c.showed << "/" << c.canceled;
  }
}

TEST(IronSourceProviderTest, SegmentParameters) {
  ProviderWorld world(nlohmann::json({}));
  engine::PreferenceStore& prefs = world.engine().prefs();
  prefs.SetInt(IronSourceProvider::kShowedVideoKey, 3);
  prefs.SetInt(IronSourceProvider::kCanceledVideoKey, 1);
  auto segment = world.provider().BuildSegment();
  // 100 / 3 as a float is 33.3333320..., cut to six decimals; a double would end in 3.
  EXPECT_EQ(segment["CancelPercent"], "33.333332");
  EXPECT_EQ(segment["TovikVersion"], "1dot32dot0 - IS");
  // Asked with count because operator[] would insert the key and spoil the size check below. With
  // no stored ad source the entry is left out, not sent empty.
  EXPECT_EQ(segment.count("AdSource"), 0u);
  EXPECT_EQ(segment["FbInstalled"], "FALSE");
  EXPECT_GT(std::stoll(segment["RAMMemory"]), 0);
  // CancelPercent, TovikVersion, FbInstalled and RAMMemory make four; another entry that is
  // present by default has to raise this number.
  EXPECT_EQ(segment.size(), 4u);

  prefs.SetString(IronSourceProvider::kAdSourceKey, "Face book-ads_x");
  platform::SetInstalledApplications({"com.facebook.lite"});
  // One fetched value supplies the entry's key and the other its content, so the segment gains
  // "tier" with "gold".
  world.Fetch({{"ironsource_segment_custom_property_name", "tier"}, {"ironsource_segment_custom_property_value", "gold"}});
  segment = world.provider().BuildSegment();
  platform::SetInstalledApplications({});
  EXPECT_EQ(segment["AdSource"], "Facebookadsx");
  EXPECT_EQ(segment["FbInstalled"], "TRUE");
  EXPECT_EQ(segment["tier"], "gold");
  EXPECT_EQ(segment["CancelPercent"].find(','), std::string::npos);
}

TEST(IronSourceProviderTest, ConsentSetsDoNotSellAndTheDataProcessingCall) {
  for (bool consent : {false, true}) {
    platform::SocialAdSettings::Reset();
    ProviderWorld world(nlohmann::json({}));
    world.provider().SetConsent(consent);
    world.provider().Initialize(false);
    // The flag is the inverse of consent and is passed as text, not as a boolean.
    EXPECT_EQ(world.network().metaData().at("do_not_sell"), consent ? "false" : "true");
    EXPECT_EQ(world.network().consent(), consent);
    EXPECT_EQ(platform::SocialAdSettings::CallCount(), consent ? 1 : 0);
    if (consent) {
      EXPECT_TRUE(platform::SocialAdSettings::LastCall().options.empty());
      EXPECT_EQ(platform::SocialAdSettings::LastCall().country, 0);
    }
    EXPECT_TRUE(world.network().initialized());
  }
}

class CountingTracker final : public IAdImpressionTracker {
 public:
  // Static, so the test can read the results without holding the instance that the maker creates.
  // The test zeroes the count and the sum for each pass; data keeps only the last record.
  static inline int tracked = 0;
  static inline double revenue = 0;
  static inline nlohmann::ordered_json data;
  void Initialize() override {}
  void TrackImpression(const nlohmann::ordered_json& d, const std::string& network, double r) override {
    EXPECT_EQ(network, "IronSource");
    ++tracked;
    revenue += r;
    data = d;
  }
};

// The analytics class, keeping the "value" of each "ad_impression" event.
class ImpressionValues final : public platform::NativeObject {
 public:
  std::vector<platform::NativeParameterValue> values;
  platform::NativeValue Call(std::string_view method, const platform::NativeArgs& args) override {
    if (method != "logEvent" || args.size() < 2 || platform::AsString(args[0]) != "ad_impression") return {};
    if (const auto* parameters = std::get_if<platform::NativeParameters>(&args[1])) {
      for (const auto& [key, value] : *parameters) {
        if (key == "value") values.push_back(value);
      }
    }
    return {};
  }
};

TEST(IronSourceProviderTest, ImpressionsReachTheTrackerUnlessSwitchedOff) {
  // A revenue far below a millionth: six decimals of text would make it 0.000001.
  constexpr double kRevenue = 0.00000071;
  for (const char* sw : {"", "TRUE", "true"}) {
    auto analytics = std::make_shared<ImpressionValues>();
    platform::NativeClasses::Unregister(FirebaseBinding::kNativeClass);
    platform::NativeClasses::Register(FirebaseBinding::kNativeClass, analytics);
    CountingTracker::tracked = 0;
    CountingTracker::revenue = 0;
    // Declared before the world, so the tracker is destroyed after it and the raw pointer handed
    // out by the maker stays valid while the provider lives.
    std::unique_ptr<CountingTracker> owned;
    AdImpressionTracking::SetMaker([&owned](engine::SceneObject&) {
      owned = std::make_unique<CountingTracker>();
      return owned.get();
    });
    ProviderWorld world(nlohmann::json({{"interstitial", {{"loadDelay", 0.0}, {"duration", 0.5}, {"revenue", kRevenue}}}}));
    if (*sw) world.Fetch({{IronSourceProvider::kDisableImpressionDataKey, sw}});
    world.provider().Initialize(true);
    world.Frames(3);
    world.provider().ShowAdWithLocation("DefaultInterstitial");
    world.Seconds(1.0);
    // The maker holds a reference to the local owned, so it must be removed before this pass ends.
    AdImpressionTracking::SetMaker(nullptr);
    // Only the exact "TRUE" switches it off.
    const bool off = std::string(sw) == "TRUE";
    EXPECT_EQ(CountingTracker::tracked, off ? 0 : 1) << sw;
    platform::NativeClasses::Unregister(FirebaseBinding::kNativeClass);
    // The sum starts at 0 and gets one addition, so an exact comparison works and any rounding on
    // the way would show.
    EXPECT_EQ(CountingTracker::revenue, off ? 0.0 : kRevenue) << sw;
    if (!off) {
      // The record keeps the network's types: revenue stays a number.
      ASSERT_TRUE(CountingTracker::data.at("revenue").is_number_float()) << CountingTracker::data.dump();
      EXPECT_EQ(CountingTracker::data.at("revenue").get<double>(), kRevenue);
      EXPECT_EQ(CountingTracker::data.at("adUnit"), "interstitial");
    }
    // The event is logged either way, its value the exact revenue as a double.
    ASSERT_EQ(analytics->values.size(), 1u) << sw;
    ASSERT_TRUE(std::holds_alternative<double>(analytics->values[0])) << sw;
    EXPECT_EQ(std::get<double>(analytics->values[0]), kRevenue) << sw;
  }
}

}  // namespace
}  // namespace rampline::sdk
