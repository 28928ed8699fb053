/*
 * Checks which of two sources, mediation or cross-promotion, serves an advert request, and how the
 * end of an advert reaches listeners. A test adds a mechanism to an AdWorld, initializes it,
 * fetches an interval and, where mediation matters, hands it a FakeProvider before asking for a
 * show. The outcome is read back from the provider's call counts, the show counters of the
 * cross-promotion adverts and the events raised. Failed requests and cross-promotion endings reach
 * listeners at the end of a frame, so the tests run a frame before they look for them.
 */
#include <gtest/gtest.h>

#include <string>

#include "ad_test_support.h"
#include "sdk/InterstitialMechanism.h"
#include "sdk/RewardedMechanism.h"

namespace rampline::sdk {
namespace {

using testing::AdWorld;
using testing::FakeProvider;

// One row of the source table, its requests numbered from 1. A positive interval n gives every nth
// request to cross-promotion if it has an advert: "3" with both sources ready yields MMCMMC. Zero
// leaves cross-promotion as the fallback for mediation that isn't ready, and -1, unreadable text
// or no fetch at all turns it off, even when an advert is available.
struct IntervalCase {
  const char* interval;  // "PlimoInterstitialInterval" / "PlimoRewardedInterval"; nullptr: never fetched
  bool mediatedReady;
  bool crossPromoAvailable;
  const char* expected;  // per request: M mediated, C cross-promotion, F failure
};

// Sums over the spent adverts too, because a shown advert is replaced by a new object with its own
// counter. A rise across one request means cross-promotion served it.
int CrossPromoShows(AdWorld& world) {
  int shows = 0;
  for (const auto& ad : world.crossPromo.made) shows += ad->shows;
  return shows;
}

// Runs the requests and writes which source served each, closing every advert
// before the next request.
template <class ShowOne>
std::string Serve(AdWorld& world, FakeProvider& provider, int requests, ShowOne show, int& failures) {
  std::string served;
  for (int i = 0; i < requests; ++i) {
    const int mediated = provider.Count("Show");
    const int crossPromo = CrossPromoShows(world);
    const int failedBefore = failures;
    show();
    EXPECT_EQ(failures, failedBefore) << "a failure reported inside the request";
    world.Frames(1);
    if (provider.Count("Show") > mediated) {
      served += 'M';
    } else if (CrossPromoShows(world) > crossPromo) {
      served += 'C';
      // Finds the advert on screen: shown, but not yet destroyed. Adverts spent in earlier rounds
      // stay in the list, and the destroyed test keeps their Hidden from being raised again.
      for (const auto& ad : world.crossPromo.made) {
        if (ad->shows > 0 && !ad->destroyed) ad->Hidden.Raise();
      }
      world.Frames(1);
    } else if (failures > failedBefore) {
      served += 'F';
    } else {
      // No expected string contains this mark, so a request that gave neither a show nor a failure
      // within the frame makes the comparison fail and shows at which position.
      served += '?';
    }
  }
  return served;
}

TEST(InterstitialMechanismTest, SourcesByInterval) {
  // Two rows cover the fallbacks: "1" without cross-promotion gives MMMM, and "0" with mediation
  // not ready gives CCC. In the last row neither source has anything, so both requests fail.
  const IntervalCase cases[] = {
      {"3", true, true, "MMCMMC"},  {"1", true, true, "CCCC"},   {"1", true, false, "MMMM"},
      {"0", true, true, "MMMM"},    {"0", false, true, "CCC"},   {"-1", false, true, "FFF"},
      {"abc", false, true, "FFF"},  {nullptr, false, true, "FF"}, {"2", false, false, "FF"},
  };
  for (const IntervalCase& c : cases) {
    AdWorld world;
    world.crossPromo.available = c.crossPromoAvailable;
    auto* mechanism = world.Add<InterstitialMechanism>(InterstitialMechanism::kObjectName);
    mechanism->Initialize();
    if (c.interval) world.Fetch({{InterstitialMechanism::kIntervalKey, c.interval}});
    FakeProvider provider;
    provider.interstitialReady = c.mediatedReady;
    mechanism->SetAdsProvider(&provider);
    int failures = 0;
    mechanism->InterstitialFailEvent.Subscribe([&] { ++failures; });
    const std::string served = Serve(world, provider, static_cast<int>(std::string(c.expected).size()),
                                     [&] { mechanism->ShowInterstitial("DefaultInterstitial"); }, failures);
    EXPECT_EQ(served, c.expected) << "interval " << (c.interval ? c.interval : "(none)") << " ready "
                                  << c.mediatedReady << " cp " << c.crossPromoAvailable;
  }
}

TEST(InterstitialMechanismTest, ConfigurationKeepsOrDisablesTheInterval) {
  AdWorld world;
  auto* mechanism = world.Add<InterstitialMechanism>(InterstitialMechanism::kObjectName);
  mechanism->Initialize();
  EXPECT_EQ(mechanism->CpInterstitialInterval(), -1);
  world.Fetch({{InterstitialMechanism::kIntervalKey, "4"}});
  EXPECT_EQ(mechanism->CpInterstitialInterval(), 4);
  EXPECT_TRUE(mechanism->HasCpInterstitial()) << "a positive interval loads one at once";
  // A fetch without the key differs from one with a bad value: here 4 stays, while the unreadable
  // text below resets the interval to -1 and so switches cross-promotion off.
  world.Fetch({{"other", "1"}});
  EXPECT_EQ(mechanism->CpInterstitialInterval(), 4) << "empty keeps the interval";
  world.Fetch({{InterstitialMechanism::kIntervalKey, "abc"}});
  EXPECT_EQ(mechanism->CpInterstitialInterval(), -1);
}

// The mechanism raises the provider's events again under its own names, and a second
// SetAdsProvider changes nothing: the second provider's EndOfAdEvent adds no second "close" to the
// list.
TEST(InterstitialMechanismTest, ProviderEventsPassThroughAndOnlyTheFirstProviderIsKept) {
  AdWorld world;
  auto* mechanism = world.Add<InterstitialMechanism>(InterstitialMechanism::kObjectName);
  mechanism->Initialize();
  FakeProvider first, second;
  mechanism->SetAdsProvider(&first);
  mechanism->SetAdsProvider(&second);
  EXPECT_EQ(mechanism->AdsProvider(), &first);
  std::vector<std::string> seen;
  mechanism->InterstitialDisplayEvent.Subscribe([&](const std::string& p) { seen.push_back("display " + p); });
  mechanism->InterstitialClickEvent.Subscribe([&] { seen.push_back("click"); });
  mechanism->InterstitialCloseEvent.Subscribe([&] { seen.push_back("close"); });
  mechanism->InterstitialFailEvent.Subscribe([&] { seen.push_back("fail"); });
  first.InterstitialDisplayEvent.Raise("P");
  first.InterstitialClickedEvent.Raise();
  first.EndOfAdEvent.Raise();
  first.AdFailEvent.Raise();
  second.EndOfAdEvent.Raise();
  EXPECT_EQ(seen, (std::vector<std::string>{"display P", "click", "close", "fail"}));
  mechanism->StartCachingInterstitial();
  EXPECT_EQ(first.Count("StartCachingInterstitial"), 1);
}

// With interval 1 and no provider the first request goes to cross-promotion. Shown carries no
// placement, so the display event has to use the one remembered from ShowInterstitial. After a
// failure no new advert is loaded at once, unlike the rewarded mechanism, which has its next one
// ready after the same single frame.
TEST(InterstitialMechanismTest, CrossPromotionDisplayUsesTheLastPlacementAndAFailedOneIsDestroyed) {
  AdWorld world;
  auto* mechanism = world.Add<InterstitialMechanism>(InterstitialMechanism::kObjectName);
  mechanism->Initialize();
  world.Fetch({{InterstitialMechanism::kIntervalKey, "1"}});
  std::vector<std::string> seen;
  mechanism->InterstitialDisplayEvent.Subscribe([&](const std::string& p) { seen.push_back("display " + p); });
  mechanism->InterstitialFailEvent.Subscribe([&] { seen.push_back("fail"); });
  mechanism->ShowInterstitial("DefaultInterstitial");
  auto ad = world.crossPromo.made.back();
  ad->Shown.Raise();
  ad->ShowFailed.Raise();
  EXPECT_EQ(seen, std::vector<std::string>{"display DefaultInterstitial"}) << "the failure waits for the frame's end";
  world.Frames(1);
  EXPECT_EQ(seen.back(), "fail");
  EXPECT_TRUE(ad->destroyed);
  EXPECT_FALSE(mechanism->HasCpInterstitial()) << "not replaced at once";
}

TEST(RewardedMechanismTest, SourcesByInterval) {
  const IntervalCase cases[] = {
      {"2", true, true, "MCMC"}, {"0", false, true, "CC"}, {"0", true, true, "MMM"},
      {"-1", false, true, "FF"}, {"3", true, false, "MMM"}, {"1", true, true, "CCC"},
  };
  for (const IntervalCase& c : cases) {
    AdWorld world;
    world.crossPromo.available = c.crossPromoAvailable;
    auto* mechanism = world.Add<RewardedMechanism>(RewardedMechanism::kObjectName);
    mechanism->Initialize();
    if (c.interval) world.Fetch({{RewardedMechanism::kIntervalKey, c.interval}});
    FakeProvider provider;
    provider.videoAvailable = c.mediatedReady;
    mechanism->SetAdsProvider(&provider);
    int failures = 0;
    mechanism->VideoFailEvent.Subscribe([&](const std::string&) { ++failures; });
    const std::string served = Serve(world, provider, static_cast<int>(std::string(c.expected).size()),
                                     [&] { mechanism->ShowRewarded("WIN_COINS_MULTIPLIER"); }, failures);
    EXPECT_EQ(served, c.expected) << "interval " << c.interval << " available " << c.mediatedReady;
  }
}

// Readiness and showing follow different rules. With a provider set, IsRewardedReady gives the
// provider's answer even though an advert is loaded, but ShowRewarded still falls back to that
// advert. An interval of 0 is enough to have one loaded.
TEST(RewardedMechanismTest, ReadinessIsTheProvidersAloneOnceThereIsOne) {
  AdWorld world;
  auto* mechanism = world.Add<RewardedMechanism>(RewardedMechanism::kObjectName);
  mechanism->Initialize();
  world.Fetch({{RewardedMechanism::kIntervalKey, "0"}});
  EXPECT_TRUE(mechanism->IsRewardedReady("FREE_UPGRADE")) << "no provider: a cross-promotion advert will do";
  FakeProvider provider;
  provider.videoAvailable = false;
  mechanism->SetAdsProvider(&provider);
  EXPECT_TRUE(mechanism->HasCpRewarded());
  EXPECT_FALSE(mechanism->IsRewardedReady("FREE_UPGRADE"));
  mechanism->ShowRewarded("FREE_UPGRADE");
  EXPECT_EQ(world.crossPromo.Last()->shows, 1) << "but a show still uses the loaded cross-promotion advert";
}

TEST(RewardedMechanismTest, CrossPromotionEndsInSuccessCancelOrFailOneFrameLater) {
  struct Case {
    const char* name;
    bool grant;
    bool fail;
    const char* expected;
  };
  for (const Case& c : {Case{"rewarded", true, false, "display success"}, Case{"closed early", false, false, "display cancel"},
                        Case{"failed", false, true, "fail OFFLINE_REWARD"}}) {
    AdWorld world;
    auto* mechanism = world.Add<RewardedMechanism>(RewardedMechanism::kObjectName);
    mechanism->Initialize();
    world.Fetch({{RewardedMechanism::kIntervalKey, "1"}});
    std::string seen;
    auto add = [&](const std::string& what) { seen += (seen.empty() ? "" : " ") + what; };
    mechanism->VideoDisplayEvent.Subscribe([&](const std::string&) { add("display"); });
    mechanism->VideoSuccessEvent.Subscribe([&] { add("success"); });
    mechanism->VideoCanceledEvent.Subscribe([&] { add("cancel"); });
    mechanism->VideoFailEvent.Subscribe([&](const std::string& p) { add("fail " + p); });
    mechanism->ShowRewarded("OFFLINE_REWARD");
    auto ad = world.crossPromo.made.back();
    if (c.fail) {
      ad->ShowFailed.Raise();
    } else {
      ad->Shown.Raise();
      // Set after Shown and before Hidden, so the mechanism can't decide at the start of the show;
      // the flag then picks success or cancel.
      ad->grantReward = c.grant;
      ad->Hidden.Raise();
    }
    const std::string beforeFrame = seen;
    world.Frames(1);
    EXPECT_EQ(seen, c.expected) << c.name;
    EXPECT_EQ(beforeFrame.find("success") == std::string::npos && beforeFrame.find("cancel") == std::string::npos &&
                  beforeFrame.find("fail") == std::string::npos,
              true)
        << c.name << ": the end waits for the frame's end";
    EXPECT_TRUE(ad->destroyed) << c.name;
    EXPECT_TRUE(mechanism->HasCpRewarded()) << c.name << ": the next one is loaded";
  }
}

// A listener that asks for the next video inside the end event gets a fresh advert; the
// spent one is never shown again, and the fresh one is not replaced under it.
TEST(RewardedMechanismTest, TheNextVideoAskedForInsideTheEndEventIsAFreshAdvert) {
  // The next request comes from inside the end event, while the mechanism is still finishing the
  // old advert, once for a success and once for a failure.
  for (bool fail : {false, true}) {
    AdWorld world;
    auto* mechanism = world.Add<RewardedMechanism>(RewardedMechanism::kObjectName);
    mechanism->Initialize();
    world.Fetch({{RewardedMechanism::kIntervalKey, "1"}});
    auto again = [&] { mechanism->ShowRewarded("OFFLINE_REWARD"); };
    mechanism->VideoSuccessEvent.Subscribe(again);
    mechanism->VideoFailEvent.Subscribe([&](const std::string&) { again(); });
    mechanism->ShowRewarded("OFFLINE_REWARD");
    auto spent = world.crossPromo.made.back();
    if (fail) {
      spent->ShowFailed.Raise();
    } else {
      spent->Shown.Raise();
      spent->grantReward = true;
      spent->Hidden.Raise();
    }
    world.Frames(1);
    EXPECT_EQ(spent->shows, 1) << fail;
    EXPECT_TRUE(spent->destroyed) << fail;
    auto next = world.crossPromo.made.back();
    // Stops here if no new advert was made, since the two checks after it would then look at the
    // spent one. The last of them catches clean-up that runs after the event and destroys
    // whichever advert is current.
    ASSERT_NE(next, spent) << fail;
    EXPECT_EQ(next->shows, 1) << fail;
    EXPECT_FALSE(next->destroyed) << fail << ": the video on screen stays";
  }
}

}  // namespace
}  // namespace rampline::sdk
