// The web-view units: "shown" flags, one impression per advert object, the rewarded
// "hidden" order, events for unknown adverts or names, and whole runs through the
// platform's stand-in views (banner override and unload, interstitial and rewarded ending
// alone, the rewarded listener's calls reaching the main thread).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "crosspromo_test_support.h"
#include "engine/Engine.h"
#include "framework/core/Config.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/ReflectionUtility.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/EditorAdFilter.h"
#include "framework/crosspromo/WebViewAdControllers.h"
#include "platform/NativeMessages.h"
#include "platform/WebViewAdViews.h"
#include "support/UniqueTempDir.h"

namespace Talvane::CrossPromo {
namespace {

using namespace testing;

// Runs the main thread's queue until `done` or ten seconds.
// The engine the native proxies live in; its frames deliver the views' native messages.
rampline::engine::Engine* pumpedEngine = nullptr;

// Each pass runs the queued callbacks and then one engine frame, because some events come through
// the queue and others as native messages that need a frame. Without a ViewsWorld pumpedEngine is
// null and only the queue runs.
bool PumpUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
    if (pumpedEngine) pumpedEngine->RunFrame(1.0 / 60.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

using ViewsSource = HandOverWaterfallsSource;

// A complete service with real files on disk and a waterfall for each of three ad units. Members
// are destroyed in reverse order, so the service goes before the engine and the folder goes last.
struct ViewsWorld {
  rampline::testing::UniqueTempDir dir{"rampline-webviews"};
  // Proxies are scene objects: an engine first, with the native message channel.
  std::unique_ptr<rampline::engine::Engine> engine = [] {
    auto made = std::make_unique<rampline::engine::Engine>(rampline::engine::EngineConfig{});
    rampline::platform::InstallNativeMessages(*made);
    // Member initializers run before the constructor body, so the engine, its message channel and
    // this pointer are in place when the service is initialized.
    pumpedEngine = made.get();
    return made;
  }();
  ManualDownloader downloader;
  std::shared_ptr<ScriptedImpressionTarget> impressions =
      std::make_shared<ScriptedImpressionTarget>(0, true);
  std::shared_ptr<CrossPromoService> service = std::make_shared<CrossPromoService>();
  LogCapture log;

  ViewsWorld() {
    Utility::ThreadUtility::RecordMainThread();
    Exceptions::SetThrowExceptions(true);
    rampline::platform::SetWebViewStandInSettings({0.0});
    // The configuration below names the source by its type name, so the type is registered before
    // the service is given that configuration.
    ReflectionUtility::Register<ViewsSource, IWaterfallsSource>();
    service->UseConfig(std::make_shared<Config>(Serialization::Json::GetPropertyTreeFromJson(
        "{\"CrossPromo\": {\"waterfallsSource\": \"" + TypeName<ViewsSource>() + "\"}}")));
    service->SetDownloader(downloader.AsDownloader());
    service->SetAdFilter(std::make_shared<EditorAdFilter>());
    service->SetTargets({impressions}, {});
    service->Initialize();
    for (const char* id : {"a", "b"}) {
      for (const char* ext : {".mp4", ".html"}) {
        const auto file = dir.path() / (std::string(id) + ext);
        std::ofstream(file) << "x";
        downloader.cached["http://cdn/" + std::string(id) + ext] = file.string();
      }
    }
    // This follows Initialize because the controllers are fetched through the source. Two entries
    // per unit let a test take a second advert while it still holds the first.
    for (AdUnit unit : {AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded}) {
      ViewsSource::getAdController(unit)->SetWaterfallsData({Entry("a", true), Entry("b", true)});
    }
  }
  ~ViewsWorld() {
    // The order matters. Joining the view threads first means they can queue nothing more, and the
    // next line runs what they had already queued while the service is still initialized.
    rampline::platform::JoinWebViewThreads();
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
    service->Deinitialize();
    // Cleared before the engine member is destroyed, so a later PumpUntil cannot run a frame on a
    // dead engine.
    pumpedEngine = nullptr;
  }
};

TEST(WebViewAdsTest, ShownFlagDecidesBetweenShownAndShowFailed) {
  struct Case {
    const char* data;
    int shown;
    int failed;
  };
  // Letter case is ignored, so TRUE and true both count as shown. Other data, including an empty
  // string, raises ShowFailed instead of Shown. Each row gets a fresh world, so no advert or
  // controller carries over.
  for (const Case& c :
       {Case{"TRUE", 1, 0}, Case{"true", 1, 0}, Case{"yes", 0, 1}, Case{"", 0, 1}}) {
    SCOPED_TRACE(c.data);
    ViewsWorld world;
    auto banner = world.service->GetAd<Banner>();
    ASSERT_TRUE(banner);
    int shown = 0, failed = 0;
    banner->Shown.Subscribe([&] { ++shown; });
    banner->ShowFailed.Subscribe([&] { ++failed; });
    BannerController::HandleAdEvent(banner->identifier, "shown", c.data);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(failed, c.failed);
  }
}

TEST(WebViewAdsTest, TwoShownEventsCountOneImpression) {
  ViewsWorld world;
  auto banner = world.service->GetAd<Banner>();
  ASSERT_TRUE(banner);
  int shown = 0;
  banner->Shown.Subscribe([&] { ++shown; });
  BannerController::HandleAdEvent(banner->identifier, "shown", "true");
  BannerController::HandleAdEvent(banner->identifier, "shown", "true");
  // Both events reach the subscribers, but the impression target is called once: the limit applies
  // to the impression and not to the Shown event.
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(world.impressions->calls.size(), 1u);
  EXPECT_EQ(banner->identifier.size(), 36u);
}

// A game can rely on knowing the reward by the time Hidden is raised. The first hidden event also
// ends the advert's registration, so a repeat is only logged and cannot grant the reward twice.
TEST(WebViewAdsTest, RewardedHiddenRaisesTheResultBeforeHiddenAndThenForgetsTheAdvert) {
  ViewsWorld world;
  auto rewarded = world.service->GetAd<Rewarded>();
  ASSERT_TRUE(rewarded);
  std::vector<std::string> order;
  rewarded->HiddenWithResult.Subscribe(
      [&](bool grant) { order.push_back(grant ? "result:true" : "result:false"); });
  rewarded->Hidden.Subscribe([&] { order.push_back("hidden"); });
  RewardedController::HandleAdEvent(rewarded->identifier, "hidden", "true");
  EXPECT_EQ(order, (std::vector<std::string>{"result:true", "hidden"}));
  EXPECT_TRUE(rewarded->GrantReward);
  RewardedController::HandleAdEvent(rewarded->identifier, "hidden", "true");
  EXPECT_EQ(world.log.Count("Received a 'hidden' event for rewarded which is no longer available."),
            1);
  // The advert is already forgotten at this point, yet an unknown event name must still be logged
  // with its identifier and data.
  RewardedController::HandleAdEvent(rewarded->identifier, "wobble", "1");
  EXPECT_EQ(world.log.Count("[CP] Unrecognized ad event wobble for rewarded with id " +
                            rewarded->identifier + " and data: 1"),
            1);
}

// A click is told (Clicked) once its run through the click targets has ended; without the
// service it is a failure, logged, and nothing is told.
TEST(WebViewAdsTest, ClickedComesAfterTheClickRunEnds) {
  class HeldClick : public IClickTarget {
   public:
    int Priority() const override { return 0; }
    void Initialize() override {}
    void Deinitialize() override {}
    void ExecuteClick(AdUnit, const DisplayedAdInfo&, TargetDone done) override { held = std::move(done); }
    TargetDone held;
  };
  ViewsWorld world;
  auto held = std::make_shared<HeldClick>();
  world.service->Deinitialize();
  world.service->SetTargets({world.impressions}, {held});
  world.service->Initialize();
  for (AdUnit unit : {AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded}) {
    ViewsSource::getAdController(unit)->SetWaterfallsData({Entry("a", true)});
  }
  auto interstitial = world.service->GetAd<Interstitial>();
  ASSERT_TRUE(interstitial);
  int clicked = 0;
  interstitial->Clicked.Subscribe([&] { ++clicked; });
  InterstitialController::OnAndroidAdEventReceived(interstitial->identifier, "click", "");
  ASSERT_TRUE(held->held);
  EXPECT_EQ(clicked, 0) << "not before the click run ended";
  TargetDone answer;
  answer.swap(held->held);  // the target lets its run go, as a finished target does
  answer(false);
  EXPECT_EQ(clicked, 1);

  Interstitial orphan;  // no service
  orphan.Clicked.Subscribe([&] { ++clicked; });
  orphan.Click();
  EXPECT_EQ(clicked, 1);
  EXPECT_EQ(world.log.Count("[CP] Exception during click."), 1) << world.log.All();
}

// Adverts destroyed without their native "hidden" or "unloaded" do not pile up.
TEST(WebViewAdsTest, DestroyedAdvertsLeaveTheRegistry) {
  ViewsWorld world;
  auto* controller = InterstitialController::controller;
  ASSERT_TRUE(controller);
  for (int i = 0; i < 50; ++i) {
    auto interstitial = world.service->GetAd<Interstitial>();
    ASSERT_TRUE(interstitial);
    interstitial->Destroy();
  }
  EXPECT_LE(controller->Count(), 1u);
  // One still in use stays, and the native side's entry point reaches it.
  auto live = world.service->GetAd<Interstitial>();
  int shown = 0;
  live->Shown.Subscribe([&] { ++shown; });
  InterstitialController::OnAndroidAdEventReceived(live->identifier, "shown", "true");
  EXPECT_EQ(shown, 1);
}

// No world is built here. The messages appear only while no controller is set, so this also needs
// earlier tests in the same process to have released theirs.
TEST(WebViewAdsTest, EventsWithoutAControllerAreErrors) {
  LogCapture log;
  BannerController::HandleAdEvent("x", "shown", "true");
  InterstitialController::HandleAdEvent("x", "shown", "true");
  RewardedController::HandleAdEvent("x", "shown", "true");
  EXPECT_EQ(log.Count("[CP] Banner event received, but the controller is not set!"), 1);
  EXPECT_EQ(log.Count("[CP] Interstitial event received, but the controller is not set!"), 1);
  EXPECT_EQ(log.Count("[CP] Rewarded event received, but the controller is not set!"), 1);
}

TEST(WebViewAdsTest, StandInViewsReportThroughProxiesAndListener) {
  ViewsWorld world;
  // Interstitial: shown, then it closes by itself.
  auto interstitial = world.service->GetAd<Interstitial>();
  ASSERT_TRUE(interstitial);
  int interstitialHidden = 0, interstitialShown = 0;
  interstitial->Shown.Subscribe([&] { ++interstitialShown; });
  interstitial->Hidden.Subscribe([&] { ++interstitialHidden; });
  interstitial->Show();
  // Waiting for Hidden is enough to check Shown as well, since the advert must have been shown
  // before it closed.
  ASSERT_TRUE(PumpUntil([&] { return interstitialHidden == 1; }));
  EXPECT_EQ(interstitialShown, 1);
  EXPECT_TRUE(interstitial->isDestroyed);
  EXPECT_EQ(world.log.Count("[CP] Managed - OnAdShown `" + interstitial->identifier + "`"), 1);

  // Rewarded: the listener's calls come from the view's thread and reach the main thread.
  auto rewarded = world.service->GetAd<Rewarded>();
  ASSERT_TRUE(rewarded);
  // An empty optional means no answer yet, which a plain bool could not tell apart from a refused
  // reward.
  std::optional<bool> granted;
  rewarded->HiddenWithResult.Subscribe([&](bool grant) { granted = grant; });
  rewarded->Show();
  ASSERT_TRUE(PumpUntil([&] { return granted.has_value(); }));
  EXPECT_TRUE(*granted);
  EXPECT_EQ(world.log.Count("ENTER callback OnAndroidAdEventReceived: " + rewarded->identifier +
                            " hidden true"),
            1);

  // Banner: a second banner overrides the first; unloading forgets it.
  auto first = world.service->GetAd<Banner>();
  auto second = world.service->GetAd<Banner>();
  ASSERT_TRUE(first && second);
  int firstShown = 0;
  first->Shown.Subscribe([&] { ++firstShown; });
  first->Show();
  // The test pumps nothing between the two Show calls. The first banner must still report Shown
  // once, and it ends up destroyed although the test never calls Destroy on it.
  second->Show();
  ASSERT_TRUE(PumpUntil([&] { return first->isDestroyed; }));
  EXPECT_EQ(firstShown, 1);
  EXPECT_EQ(
      world.log.Count("[CP] You've shown another banner w/o properly destroying previous banner."),
      1);
  second->Destroy();
  // Unloading is reported through the log, so frames are run until the message appears and the
  // controller is asked only after that.
  PumpUntil([&] { return world.log.Count("OnBannerUnloaded") == 1; });
  // GetAdUnitController is not specific to banners, so the cast is needed to reach Find.
  auto* banners =
      dynamic_cast<BannerController*>(world.service->GetAdUnitController(AdUnit::Banner).get());
  ASSERT_TRUE(banners);
  EXPECT_FALSE(banners->Find(second->identifier));
}

// The full-screen pages carry the promoted app's name from the queue entry, for the page's
// install bar; a banner is its picture only.
TEST(WebViewAdsTest, FullScreenPagesCarryThePromotedAppsName) {
  ViewsWorld world;
  auto interstitial = world.service->GetAd<Interstitial>();
  auto rewarded = world.service->GetAd<Rewarded>();
  auto banner = world.service->GetAd<Banner>();
  ASSERT_TRUE(interstitial && rewarded && banner);
  interstitial->Show();
  rewarded->Show();
  banner->Show();
  EXPECT_EQ(world.log.Count("\"$app_name$\":\"App a\""), 2) << world.log.All();
  EXPECT_EQ(world.log.Count("$app_name$"), 2);
}

}  // namespace
}  // namespace Talvane::CrossPromo
