/*
 * Drives the banner scheduler through simulated time and checks which source each banner comes
 * from, when it is replaced and what survives a hide or a full-screen advert. A test usually hands
 * the mechanism its provider, feeds it remote values through Fetch and then shows, because a show
 * is where the refresh text is parsed. Seconds and Frames move the engine on, and results are read
 * from the fake provider's call counts, the cross-promotion adverts made and the mechanism's
 * getters. The last two tests leave the mechanism out and run IronSourceProvider on the test
 * network, where loads take time and can fail.
 */
#include "sdk/BannerMechanism.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ad_test_support.h"
#include "engine/EngineLog.h"
#include "platform/TestAdNetwork.h"
#include "sdk/IronSourceProvider.h"

namespace rampline::sdk {
namespace {

using testing::AdWorld;
using testing::FakeProvider;

class BannerWorld : public AdWorld {
 public:
  BannerWorld() {
    // The check is static, so it belongs to the class and not to this banner. It is installed
    // before the component is added, so that nothing the component does on creation can miss it.
    BannerMechanism::SetProviderStartCheck([this] { return providerStarted; });
    banner = Add<BannerMechanism>(BannerMechanism::kObjectName);
  }
  // The lambda holds this world's address. Left in place, it would be called on a destroyed world
  // by the next user of the mechanism.
  ~BannerWorld() { BannerMechanism::SetProviderStartCheck(nullptr); }
  // Read afresh at each check, so a test can flip it between two shows.
  bool providerStarted = true;
  BannerMechanism* banner = nullptr;
  FakeProvider provider;
};

// Every text is met by two shows with a hide between them, which separates what is logged at each
// parse from what is logged once. Absent, empty, zero and negative values fall back to 20 s
// quietly, while text that is no finite number also falls back but warns. Positive values under 5
// are raised to 5.
TEST(BannerMechanismTest, RefreshPeriods) {
  struct Case {
    const char* text;  // nullptr: absent
    float period;
    bool warning;
    bool raised = false;  // below the floor: raised to it, said once
  };
  const Case cases[] = {{nullptr, 20.f, false}, {"", 20.f, false},    {"0", 20.f, false},  {"-5", 20.f, false},
                        {"abc", 20.f, true},    {"nan", 20.f, true},  {"inf", 20.f, true}, {"12.5", 12.5f, false},
                        {"0.01", 5.f, false, true}, {"0.0001", 5.f, false, true}, {"4.99", 5.f, false, true},
                        {"5", 5.f, false}};
  for (const Case& c : cases) {
    // A new world for each case, so that neither a period kept from the last text nor a notice
    // already given carries over.
    BannerWorld world;
    world.banner->SetAdsProvider(&world.provider);
    if (c.text) world.Fetch({{BannerMechanism::kRefreshTimeKey, c.text}});
    int warnings = 0;
    int raised = 0;
    // Subscribed after the fetch, so only what the shows log is counted.
    const int token = engine::EngineLog::Subscribe([&](const engine::LogEntry& e) {
      if (e.level != engine::LogLevel::Warning) return;
      if (e.message.starts_with("plimo banner time refresh parse error: ")) ++warnings;
      if (e.message.starts_with("banner refresh period ")) ++raised;
    });
    world.banner->ShowBanner();
    world.banner->HideBanner(true);
    world.banner->ShowBanner();
    // The subscriber refers to this iteration's counters and must be gone before they leave scope.
    engine::EngineLog::Unsubscribe(token);
    const char* name = c.text ? c.text : "(absent)";
    EXPECT_FLOAT_EQ(world.banner->RefreshTimer(), c.period) << name;
    EXPECT_EQ(warnings, c.warning ? 2 : 0) << name;
    EXPECT_EQ(raised, c.raised ? 1 : 0) << name << ": said once a run";
    EXPECT_TRUE(world.banner->TimerRunning()) << name;
  }
}

// A remote period of a ten-thousandth of a second refreshes the banner every 5 s, not every
// frame: a minute makes 12 refreshes after the first banner.
TEST(BannerMechanismTest, ATinyRemotePeriodRefreshesNoFasterThanTheFloor) {
  BannerWorld world;
  world.banner->SetAdsProvider(&world.provider);
  world.Fetch({{BannerMechanism::kRefreshTimeKey, "0.0001"}, {BannerMechanism::kIntervalKey, "2"}});
  world.banner->ShowBanner();
  // Refreshes fall at about 5, 10, up to 60 s, which is 12, and the first banner makes 13. The
  // extra half second leaves room for a refresh that lands a few frames late.
  world.Seconds(60.5);
  EXPECT_EQ(world.banner->Count(), 13);
}

// The period is real time: a banner that sat behind the paused game for longer than its
// period is refreshed on the first frame back.
TEST(BannerMechanismTest, TimeInTheBackgroundCountsTowardTheRefresh) {
  BannerWorld world;
  world.banner->SetAdsProvider(&world.provider);
  world.Fetch({{BannerMechanism::kRefreshTimeKey, "5"}, {BannerMechanism::kIntervalKey, "2"}});
  world.banner->ShowBanner();
  ASSERT_EQ(world.banner->Count(), 1);
  world.engine().SetApplicationPaused(true);
  // Six seconds is past one period of 5 but short of two, so exactly one refresh is due on return.
  world.Seconds(6);
  world.engine().SetApplicationPaused(false);
  world.Frames(2);
  EXPECT_EQ(world.banner->Count(), 2);
}

TEST(BannerMechanismTest, AParseFailureKeepsThePreviousPeriod) {
  BannerWorld world;
  world.banner->SetAdsProvider(&world.provider);
  world.Fetch({{BannerMechanism::kRefreshTimeKey, "7"}});
  world.banner->ShowBanner();
  world.banner->HideBanner(true);
  // The bad text is met at the next show, where the kept 7 wins over the default of 20.
  world.Fetch({{BannerMechanism::kRefreshTimeKey, "soon"}});
  world.banner->ShowBanner();
  EXPECT_FLOAT_EQ(world.banner->RefreshTimer(), 7.f);
}

TEST(BannerMechanismTest, IntervalThreeMakesBannersOneFourSevenCrossPromotion) {
  BannerWorld world;
  world.banner->SetAdsProvider(&world.provider);
  world.Fetch({{BannerMechanism::kRefreshTimeKey, "5"}, {BannerMechanism::kIntervalKey, "3"}});
  std::string sources;
  int mediated = 0, crossPromo = 0;
  // Appends a letter for the source that gained a show since the last call. Shows are summed over
  // all cross-promotion adverts, because a reused one raises its own count without adding an entry
  // to the list. If neither total rose, no letter is added, so a missed refresh leaves the string
  // short.
  auto note = [&] {
    int shows = 0;
    for (const auto& ad : world.crossPromo.made) shows += ad->shows;
    if (shows > crossPromo) {
      sources += 'C';
    } else if (world.provider.Count("ShowBanner") > mediated) {
      sources += 'M';
    }
    crossPromo = shows;
    mediated = world.provider.Count("ShowBanner");
  };
  world.banner->ShowBanner();
  note();
  for (int refresh = 0; refresh < 7; ++refresh) {
    // Slightly over the period, so each step holds one refresh. Seven steps make 35.7 s, too
    // little for the slack to add up to an eighth.
    world.Seconds(5.1);
    note();
  }
  EXPECT_EQ(sources, "CMMCMMCM");
  EXPECT_EQ(world.banner->Count(), 8);
  // Each cross-promotion banner stayed past the period, so none was reused.
  EXPECT_EQ(world.crossPromo.made.size(), 3u);
  // The newest advert is not checked. Writing the bound as i + 1 also keeps the loop from running
  // on an empty list, where size() - 1 would wrap around.
  for (size_t i = 0; i + 1 < world.crossPromo.made.size(); ++i) {
    EXPECT_TRUE(world.crossPromo.made[i]->destroyed) << i;
  }
}

TEST(BannerMechanismTest, IntervalZeroIsNeverReloaded) {
  BannerWorld world;
  world.banner->SetAdsProvider(&world.provider);
  world.Fetch({{BannerMechanism::kRefreshTimeKey, "5"}, {BannerMechanism::kIntervalKey, "0"}});
  world.banner->ShowBanner();
  // Six periods of 5 s pass, yet the provider is asked for a banner only once and it stays up.
  world.Seconds(30);
  EXPECT_EQ(world.provider.Count("ShowBanner"), 1);
  EXPECT_TRUE(world.banner->bannerOnScreenFlag());
}

TEST(BannerMechanismTest, AHeldCrossPromotionBannerIsReusedUntilItsTimeIsUsedUp) {
  BannerWorld world;
  world.banner->SetAdsProvider(&world.provider);
  // With interval 1 both shows below pick the cross-promotion side, so the second can take back
  // the held advert.
  world.Fetch({{BannerMechanism::kRefreshTimeKey, "5"}, {BannerMechanism::kIntervalKey, "1"}});
  world.banner->ShowBanner();
  // Uses 2 s of the advert's 5, so the hide keeps it for later instead of destroying it.
  world.Seconds(2);
  world.banner->HideBanner(true);
  ASSERT_EQ(world.crossPromo.made.size(), 1u);
  EXPECT_FALSE(world.crossPromo.made[0]->destroyed);
  EXPECT_EQ(world.crossPromo.made[0]->hides, 1);
  world.banner->ShowBanner();
  EXPECT_EQ(world.crossPromo.made.size(), 1u) << "the held banner comes back";
  EXPECT_EQ(world.crossPromo.made[0]->shows, 2);
  world.Seconds(4);
  world.banner->HideBanner(true);  // 6 s on screen in all, past the 5 s period
  EXPECT_TRUE(world.crossPromo.made[0]->destroyed);
  // The used time is cleared along with the advert, so it does not count against the next one.
  EXPECT_FLOAT_EQ(world.banner->PlimoBannerTime(), 0.f);
  EXPECT_FALSE(world.banner->HoldsCrossPromoBanner());
}

// Two states are kept apart here: whether a banner is on screen and whether the game wants one. A
// full-screen advert takes the banner down but leaves the wish alone, and its close brings a
// banner back only if the wish still stands. During the advert a show changes nothing, while a
// hide withdraws the wish.
TEST(BannerMechanismTest, FullScreenAdvertsAndTheGamesWish) {
  struct Case {
    const char* name;
    bool wantedBefore;
    bool showDuring;
    bool hideDuring;
    bool backAfter;
  };
  for (const Case& c : {Case{"wanted before: back after", true, false, false, true},
                        Case{"a show during it is dropped", false, true, false, false},
                        Case{"a show during it keeps the earlier wish", true, true, false, true},
                        Case{"the game hides it during", true, false, true, false}}) {
    BannerWorld world;
    world.banner->SetAdsProvider(&world.provider);
    if (c.wantedBefore) world.banner->ShowBanner();
    world.banner->FullscreenAdStarting();
    EXPECT_FALSE(world.banner->bannerOnScreenFlag()) << c.name;
    EXPECT_EQ(world.banner->BannerShouldBeShowed(), c.wantedBefore) << c.name;
    if (c.showDuring) world.banner->ShowBanner();
    if (c.hideDuring) world.banner->HideBanner(true);
    // Taken just before the close, so the difference below counts only shows that the close
    // caused.
    const int shows = world.provider.Count("ShowBanner");
    // The close reaches the mechanism as an event and not as a call on it, so its subscription is
    // covered too.
    Tovik::InterstitialCloseEvent.Raise();
    EXPECT_FALSE(world.banner->InterstitialOnScreen()) << c.name;
    EXPECT_EQ(world.banner->bannerOnScreenFlag(), c.backAfter) << c.name;
    EXPECT_EQ(world.provider.Count("ShowBanner") - shows, c.backAfter ? 1 : 0) << c.name;
  }
}

TEST(BannerMechanismTest, NothingBeforeTheProviderStartAndOneSecondWaitsForTheProvider) {
  BannerWorld world;
  world.providerStarted = false;
  // Before the provider start a show is dropped outright: it leaves neither a wish nor a running
  // timer, and nothing is made up for later.
  world.banner->ShowBanner();
  EXPECT_FALSE(world.banner->BannerShouldBeShowed());
  EXPECT_FALSE(world.banner->TimerRunning());
  world.providerStarted = true;
  world.banner->ShowBanner();
  EXPECT_TRUE(world.banner->BannerQueued());
  EXPECT_FALSE(world.banner->bannerOnScreenFlag());
  // The queued show is at 0 s and the provider arrives at 0.5 s. At 0.8 s nothing has happened
  // yet; by 1.1 s the check at 1 s has found the provider and shown the banner.
  world.Seconds(0.5);
  world.banner->SetAdsProvider(&world.provider);
  world.Seconds(0.3);
  EXPECT_EQ(world.provider.Count("ShowBanner"), 0) << "checked once a second";
  world.Seconds(0.3);
  EXPECT_EQ(world.provider.Count("ShowBanner"), 1);
  EXPECT_FALSE(world.banner->BannerQueued());
  EXPECT_EQ(world.banner->Count(), 0) << "a queued show counts no banner";
}

TEST(BannerMechanismTest, ProviderBannerFlagsOnTheTestNetwork) {
  AdWorld world;
  // The scripted outcome makes the first load fail. The next one falls under the fill rate of 1.0
  // and succeeds.
  platform::TestAdNetwork& network = platform::TestAdNetwork::Install(
      world.engine(), platform::TestAdNetworkSettings::FromJson(
                          {{"banner", {{"loadDelay", 0.5}, {"fillRate", 1.0}, {"outcomes", {"loadFail"}}}}}));
  auto* p = world.Add<IronSourceProvider>(IronSourceProvider::kObjectName);
  int shown = 0, notShown = 0;
  p->BannerShowEvent.Subscribe([&] { ++shown; });
  p->BannerIsNotShownEvent.Subscribe([&] { ++notShown; });
  p->Initialize(false);
  p->ShowBanner();
  EXPECT_TRUE(p->IsBannerCaching());
  p->ShowBanner();  // ignored during the load
  EXPECT_EQ(network.loadCount(platform::AdFormat::Banner), 1);
  // Asked for in the adaptive size, at the bottom.
  EXPECT_EQ(network.lastBannerRequest(),
            std::make_pair(platform::BannerSize::Smart, platform::BannerPosition::Bottom));
  world.Seconds(0.6);
  EXPECT_EQ(notShown, 1) << "the scripted failure";
  world.Frames(1);
  EXPECT_EQ(network.loadCount(platform::AdFormat::Banner), 2) << "retried one frame later while wanted";
  world.Seconds(0.6);
  EXPECT_TRUE(p->IsBannerCached());
  EXPECT_TRUE(p->IsBannerVisible());
  EXPECT_EQ(shown, 2) << "a wanted banner that loads is announced twice";
  EXPECT_TRUE(network.bannerVisible());
  // This hide comes after the load and leaves the wish set. In the next test a hide during the
  // load clears it.
  p->HideBanner();
  EXPECT_FALSE(network.bannerVisible());
  EXPECT_TRUE(p->BannerShowed()) << "hiding a loaded banner keeps the wish";

}

// A hide cannot call back a load under way. The banner still arrives and is announced once, then
// hidden, which gives one show event and one hide event; a banner still wanted on arrival is
// announced twice.
TEST(BannerMechanismTest, ABannerLoadedWhileUnwantedIsHiddenAtOnce) {
  AdWorld world;
  platform::TestAdNetwork& network = platform::TestAdNetwork::Install(
      world.engine(), platform::TestAdNetworkSettings::FromJson({{"banner", {{"loadDelay", 0.5}}}}));
  auto* p = world.Add<IronSourceProvider>(IronSourceProvider::kObjectName);
  int shown = 0, hidden = 0;
  p->BannerShowEvent.Subscribe([&] { ++shown; });
  p->BannerHideEvent.Subscribe([&] { ++hidden; });
  p->Initialize(false);
  p->ShowBanner();
  p->HideBanner();  // during the load: only the wish goes
  EXPECT_FALSE(p->BannerShowed());
  world.Seconds(0.7);
  EXPECT_TRUE(p->IsBannerCached());
  EXPECT_FALSE(p->IsBannerVisible());
  EXPECT_FALSE(network.bannerVisible());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(hidden, 1);
}

}  // namespace
}  // namespace rampline::sdk
