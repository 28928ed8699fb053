/*
 * Runs HuaweiAdsService against the alternative-ads plugin and the scripted test network, and
 * checks load retries, events and banner visibility. HuaweiWorld sets up the native messages, the
 * network and the plugin before it makes the service, then counts the service's events by name. A
 * test passes the network's behaviour as JSON, initialises the service and moves time on with
 * Seconds or Frames. Some tests skip the wait and hand plugin answers straight to OnAnswer.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ad_test_support.h"
#include "platform/AlternativeAdsPlugin.h"
#include "platform/NativeMessages.h"
#include "platform/StandinSettings.h"
#include "platform/TestAdNetwork.h"
#include "sdk/HuaweiAdsService.h"
#include "support/UniqueTempDir.h"

namespace rampline::sdk {
namespace {

using testing::AdWorld;

// The provider on the plugin stand-in, on the test network of a fresh engine.
class HuaweiWorld : public AdWorld {
 public:
  explicit HuaweiWorld(const nlohmann::json& network,
                       std::map<std::string, std::string> local = {}) {
    platform::InstallNativeMessages(engine());
    network_ = &platform::TestAdNetwork::Install(
        engine(), platform::TestAdNetworkSettings::FromJson(network));
    platform::AlternativeAdsPlugin::Install();
    // An empty map stands for the default units, so a test cannot ask for no settings at all by
    // passing one.
    if (local.empty()) {
      local = {{"HUAWEI_ADS_INTERSTITIAL_ID", "int-unit"},
               {"HUAWEI_ADS_VIDEO_ID", "video-unit"},
               {"HUAWEI_ADS_BANNER_ID", "banner-unit"}};
    }
    // The map is captured by copy because the service may look keys up after this constructor has
    // returned. An unknown key reads as an empty string.
    service = std::make_unique<HuaweiAdsService>([local](std::string_view key) {
      auto it = local.find(std::string(key));
      return it == local.end() ? std::string() : it->second;
    });
    // Builds a subscriber that takes any arguments, since the events differ in what they carry.
    // Only the name's pointer is kept, so it has to be a string literal or live as long as the
    // world.
    auto count = [this](const char* name) { return [this, name](auto&&...) { ++events[name]; }; };
    service->InterstitialCachedFailEvent.Subscribe(count("InterstitialCachedFail"));
    service->InterstitialCachedSuccessfulEvent.Subscribe(count("InterstitialCached"));
    service->EndOfAdEvent.Subscribe(count("EndOfAd"));
    service->VideoFailEvent.Subscribe(count("VideoFail"));
    service->VideoSuccessEvent.Subscribe(count("VideoSuccess"));
    service->BannerShowEvent.Subscribe(count("BannerShow"));
    // Interstitial and video placements go into one list, which also keeps their order relative to
    // each other.
    service->InterstitialDisplayEvent.Subscribe(
        [this](const std::string& p) { displayed.push_back(p); });
    service->VideoDisplayEvent.Subscribe([this](const std::string& p) { displayed.push_back(p); });
  }
  // Left to the default order, the counters and the list would be destroyed before the service
  // whose subscribers write to them. Resetting it here makes the service go first.
  ~HuaweiWorld() { service.reset(); }
  platform::TestAdNetwork& network() { return *network_; }

  std::unique_ptr<HuaweiAdsService> service;
  std::map<std::string, int> events;
  std::vector<std::string> displayed;

 private:
  platform::TestAdNetwork* network_ = nullptr;
};

TEST(HuaweiAdsServiceTest, InitializeCallsThePluginInOrderWithItsTestMode) {
  // Only the word "true", in either case, turns the test mode on; "yes" and an empty value leave
  // it off.
  for (const auto& [text, testMode] : std::vector<std::pair<std::string, bool>>{
           {"TRUE", true}, {"true", true}, {"yes", false}, {"", false}}) {
    rampline::testing::UniqueTempDir dir("rampline-huawei");
    platform::StandinOptions options;
    options.dataDir = dir.path();
    // Set before the world is built, so that the network's calls are recorded in this case's own
    // folder from the first one on.
    platform::StandinSettings::Set(options, nlohmann::json::object());
    {
      HuaweiWorld world({}, {{"HUAWEI_ADS_INTERSTITIAL_ID", "i"},
                             {"HUAWEI_ADS_VIDEO_ID", "v"},
                             {"HUAWEI_ADS_BANNER_ID", "b"},
                             {"HUAWEI_ADS_TEST_MODE", text}});
      world.service->SetConsent(true);
      world.service->Initialize(false);
      EXPECT_EQ(world.network().metaData().at("test_mode"), testMode ? "true" : "false") << text;
      EXPECT_TRUE(world.network().consent()) << text;
      EXPECT_EQ(world.service->GameObjectName(), platform::AlternativeAdsPlugin::kProxyName);
    }
    // The world has been destroyed by now; the flush gets its records into the file before it is
    // read.
    platform::StandinSettings::FlushRecords();
    std::ifstream in(platform::StandinSettings::RecordFile(platform::TestAdNetwork::kRecordName));
    std::vector<std::string> calls;
    for (std::string line; std::getline(in, line);) {
      const auto record = nlohmann::json::parse(line);
      if (record["kind"] == "call") calls.push_back(record["name"]);
    }
    // Done before the ASSERT below, which leaves the test at once when it fails and would keep the
    // settings on a folder about to be deleted.
    platform::StandinSettings::Set({}, nlohmann::json::object());
    ASSERT_GE(calls.size(), 3u) << text;
    // Only the first three calls are compared, so what the service calls afterwards is left open.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 3),
              (std::vector<std::string>{"Init", "SetMetaData", "SetConsent"}))
        << text;
  }
}

TEST(HuaweiAdsServiceTest, FailedLoadsWaitLongerEachTimeUpToACapAndASuccessResets) {
  // No load is ever filled and each fails without delay, so the gaps between attempts are the
  // service's own waits.
  HuaweiWorld world(nlohmann::json({{"interstitial", {{"loadDelay", 0.0}, {"fillRate", 0.0}}}}));
  world.service->Initialize(true);
  // Load attempts on the network, by the frame they were made at.
  std::vector<double> attempts;
  int loads = 0;
  // Ten seconds at 60 frames a second. With waits of 0.5, 1, 2 and 4 s the attempts fall near 0.5,
  // 1.5, 3.5 and 7.5 s; a fifth, 8 s later, would lie outside the loop.
  for (int frame = 0; frame < 60 * 10; ++frame) {
    world.Frames(1);
    if (world.network().loadCount(platform::AdFormat::Interstitial) > loads) {
      loads = world.network().loadCount(platform::AdFormat::Interstitial);
      attempts.push_back(frame / 60.0);
    }
  }
  ASSERT_GE(attempts.size(), 4u);
  EXPECT_NEAR(attempts[0], 0.5, 0.05);
  EXPECT_NEAR(attempts[1] - attempts[0], 1.0, 0.1);
  EXPECT_NEAR(attempts[2] - attempts[1], 2.0, 0.1);
  EXPECT_NEAR(attempts[3] - attempts[2], 4.0, 0.1);
  // Answers are fed in directly to avoid waiting. The delay stands at 8 s after four failures, and
  // twelve more doublings would make 32768 s without the cap.
  for (int i = 0; i < 12; ++i) world.service->OnAnswer("OnInterstitialLoadFailed");
  EXPECT_FLOAT_EQ(world.service->InterstitialLoadDelay(), HuaweiAdsService::kMaximumLoadDelay);
  world.service->OnAnswer("OnInterstitialLoadSucceeded");
  EXPECT_FLOAT_EQ(world.service->InterstitialLoadDelay(), 0.5f);
  // Video keeps a delay of its own, untouched by the interstitial failures: 0.5 doubles to 1, 2
  // and then 4.
  for (int i = 0; i < 3; ++i) world.service->OnAnswer("OnVideoLoadFailed");
  EXPECT_FLOAT_EQ(world.service->VideoLoadDelay(), 4.f);
  world.service->OnAnswer("OnVideoLoadSucceeded");
  EXPECT_FLOAT_EQ(world.service->VideoLoadDelay(), 0.5f);
}

TEST(HuaweiAdsServiceTest, ShowingWithNothingLoadedStartsALoadWithoutAnEvent) {
  HuaweiWorld world(nlohmann::json({{"interstitial", {{"loadDelay", 0.5}}}}));
  world.service->Initialize(false);
  // No frame has run since the start, so the load counted next comes from this call and not from a
  // delayed one.
  world.service->ShowAdWithLocation("DefaultInterstitial");
  EXPECT_EQ(world.network().loadCount(platform::AdFormat::Interstitial), 1);
  world.service->ShowAdWithLocation("DefaultInterstitial");  // a load is in progress
  EXPECT_EQ(world.network().loadCount(platform::AdFormat::Interstitial), 1);
  world.Frames(2);
  EXPECT_EQ(world.events["EndOfAd"] + world.events["AdFail"], 0);
}

TEST(HuaweiAdsServiceTest, DisplaysReportTheUnitIdentifierAsPlacement) {
  HuaweiWorld world(nlohmann::json({{"interstitial", {{"loadDelay", 0.0}, {"duration", 0.5}}},
                                    {"rewarded", {{"loadDelay", 0.0}, {"duration", 0.5}}}}));
  world.service->Initialize(true);
  // Covers the 0.5 s wait before the first load; the load itself takes no time.
  world.Seconds(1.0);
  ASSERT_TRUE(world.service->IsInterstitialReady("DefaultInterstitial"));
  world.service->ShowAdWithLocation("DefaultInterstitial");
  world.Seconds(1.0);
  ASSERT_TRUE(world.service->IsVideoAvailable("WIN_COINS_MULTIPLIER"));
  world.service->ShowVideo("WIN_COINS_MULTIPLIER");
  world.Seconds(1.5);
  // The placements are the unit identifiers from the local settings, not the location names passed
  // to the show calls.
  EXPECT_EQ(world.displayed, (std::vector<std::string>{"int-unit", "video-unit"}));
  EXPECT_EQ(world.events["EndOfAd"], 1);
  EXPECT_EQ(world.events["VideoSuccess"], 1);
}

TEST(HuaweiAdsServiceTest, ShowVideoWithoutAVideoFailsAtOnce) {
  HuaweiWorld world(nlohmann::json({{"rewarded", {{"fillRate", 0.0}}}}));
  world.service->Initialize(false);
  // Unlike an interstitial, a missing video is reported by an event, and within the call itself:
  // no frame runs before the check.
  world.service->ShowVideo("NEW_CAR");
  EXPECT_EQ(world.events["VideoFail"], 1);
}

TEST(HuaweiAdsServiceTest, ABannerAskedForBeforeItsLoadIsShownOnceLoaded) {
  HuaweiWorld world(nlohmann::json({{"banner", {{"loadDelay", 0.5}}}}));
  world.service->Initialize(false);
  // The banner is not there yet, so the request is remembered and met when the 0.5 s load ends.
  world.service->ShowBanner();
  EXPECT_FALSE(world.network().bannerVisible());
  world.Seconds(0.7);
  EXPECT_TRUE(world.network().bannerVisible());
  EXPECT_EQ(world.events["BannerShow"], 1);
  world.service->HideBanner();
  EXPECT_FALSE(world.network().bannerVisible());
}

// Hidden while it loaded (a full-screen advert took the screen): the load ends quietly,
// and the next show brings the banner up at once.
TEST(HuaweiAdsServiceTest, ABannerHiddenWhileItLoadsStaysHidden) {
  HuaweiWorld world(nlohmann::json({{"banner", {{"loadDelay", 0.5}}}}));
  world.service->Initialize(false);
  world.service->ShowBanner();
  // Withdraws the request but does not stop the load, which still finishes during the wait below.
  world.service->HideBanner();
  world.Seconds(0.7);
  EXPECT_FALSE(world.network().bannerVisible());
  EXPECT_EQ(world.events["BannerShow"], 0);
  world.service->ShowBanner();
  // One frame is far shorter than the 0.5 s load, so the banner that appears must be the one
  // already loaded.
  world.Frames(1);
  EXPECT_TRUE(world.network().bannerVisible());
}

}  // namespace
}  // namespace rampline::sdk
