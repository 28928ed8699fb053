#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/AttributionSdk.h"
#include "platform/NativeBridge.h"
#include "platform/StandinSettings.h"
#include "sdk/AnalyticsTracker.h"
#include "sdk/AppsFlyerProvider.h"
#include "sdk/ConversionValueReporter.h"
#include "sdk/FirebaseBinding.h"

namespace rampline::sdk {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The native analytics class, recording each call as "method name {k=v,...}".
class RecordingAnalytics final : public platform::NativeObject {
 public:
  std::vector<std::string> calls;
  platform::NativeValue Call(std::string_view method, const platform::NativeArgs& args) override {
    std::string line(method);
    for (const platform::NativeValue& arg : args) {
      if (const auto* bundle = std::get_if<platform::NativeBundle>(&arg)) {
        line += " {";
        for (std::size_t i = 0; i < bundle->size(); ++i) {
          line += (i ? "," : "") + (*bundle)[i].first + "=" + (*bundle)[i].second;
        }
        line += "}";
      } else if (const auto* flag = std::get_if<bool>(&arg)) {
        line += *flag ? " true" : " false";
      } else {
        line += " " + platform::AsString(arg);
      }
    }
    calls.push_back(line);
    return {};
  }
};

struct AnalyticsWorld {
  AnalyticsWorld() {
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{});
    analytics = std::make_shared<RecordingAnalytics>();
    platform::NativeClasses::Unregister(FirebaseBinding::kNativeClass);
    platform::NativeClasses::Register(FirebaseBinding::kNativeClass, analytics);
  }
  ~AnalyticsWorld() { platform::NativeClasses::Unregister(FirebaseBinding::kNativeClass); }
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += kFrame) engine->RunFrame(kFrame);
  }
  template <class T>
  T* Add(const char* name) {
    return engine->CreateObject(name)->AddComponent<T>();
  }
  std::unique_ptr<engine::Engine> engine;
  std::shared_ptr<RecordingAnalytics> analytics;
};

TEST(AdAnalytics, DisplaysCountMilestonesAndBannersAreNotTracked) {
  AnalyticsWorld world;
  auto* tracker = world.Add<AnalyticsTracker>("AnalyticsTracker");
  tracker->TrackDisplay(AdType::banner, "b");
  tracker->TrackFill(AdType::banner);
  EXPECT_TRUE(world.analytics->calls.empty());
  for (int i = 0; i < 4; ++i) tracker->TrackDisplay(AdType::interstitial, "DefaultInterstitial");
  world.analytics->calls.clear();
  tracker->TrackDisplay(AdType::rewarded, "WIN_COINS_MULTIPLIER");
  EXPECT_EQ(world.analytics->calls,
            (std::vector<std::string>{"logEvent ad {ad_type=rewarded,ad_location=WIN_COINS_MULTIPLIER}",
                                      "logEvent ad_video {ad_location=WIN_COINS_MULTIPLIER}",
                                      "logEvent ads_5"}));
  world.analytics->calls.clear();
  tracker->TrackDisplay(AdType::interstitial, "x");
  EXPECT_EQ(world.analytics->calls.size(), 1u) << "the sixth has no milestone";
  tracker->TrackFill(AdType::rewarded);
  EXPECT_EQ(world.analytics->calls.back(), "logEvent ad_fill {ad_type=rewarded}");
  EXPECT_EQ(world.engine->prefs().GetInt(AnalyticsTracker::kDisplayedAdsCountKey), 6);
}

TEST(AdAnalytics, AFailureIsReportedOnlyWhenTheConnectivityCheckPasses) {
  using Talvane::Network::HttpError;
  using Talvane::Network::HttpRequest;
  using Talvane::Network::HttpResponse;
  struct Case {
    int status;
    HttpError error;
    bool reported;
  };
  for (const Case& c : {Case{200, HttpError::None, true}, Case{204, HttpError::None, true},
                        Case{503, HttpError::None, false}, Case{0, HttpError::Network, false}}) {
    AnalyticsWorld world;
    auto* tracker = world.Add<AnalyticsTracker>("AnalyticsTracker");
    tracker->SetConnectivityCheck("https://check.example/",
                                  [c](HttpRequest, std::function<void(HttpResponse)> done) {
                                    HttpResponse response;
                                    response.status = c.status;
                                    response.error = c.error;
                                    done(response);
                                  });
    tracker->TrackAdFail(AdType::interstitial, "DefaultInterstitial");
    EXPECT_TRUE(world.analytics->calls.empty()) << "waits for the end of the frame";
    world.Run(0.1);
    EXPECT_EQ(world.analytics->calls.size(), c.reported ? 1u : 0u) << c.status;
    if (c.reported) {
      EXPECT_EQ(world.analytics->calls[0],
                "logEvent ad_fail {ad_type=interstitial,ad_location=DefaultInterstitial}");
    }
  }
}

TEST(AdAnalytics, TabletTestAndTheOneTimeNoTabletEvent) {
  EXPECT_TRUE(AnalyticsTracker::IsTablet(1920, 1200, 240, 240));   // 9.4 inches
  EXPECT_FALSE(AnalyticsTracker::IsTablet(1080, 1920, 420, 420));  // 5.2 inches
  EXPECT_FALSE(AnalyticsTracker::IsTablet(1920, 1200, 0, 0)) << "unreadable metrics";
  AnalyticsWorld world;
  world.engine->screen().dpi = 440.f;
  auto* tracker = world.Add<AnalyticsTracker>("AnalyticsTracker");
  tracker->TrackNoTablet();
  tracker->TrackNoTablet();
  EXPECT_EQ(world.analytics->calls, std::vector<std::string>{"logEvent no_tablet"});
  EXPECT_EQ(world.engine->prefs().GetInt(FirebaseBinding::TrackedKey("no_tablet")), 1);
}

TEST(Attribution, ConversionOutcomesSetTheSourceAndAlwaysArrive) {
  struct Case {
    const char* what;
    const char* conversion;  // null: a failure
    std::vector<std::string> properties;
    const char* storedSource;  // null: not stored
  };
  const Case cases[] = {
      {"non-organic with a source",
       R"({"af_status":"Non-organic","media_source":"promo_net","campaign":"spring"})",
       {"setUserProperty ad_network promo_net", "setUserProperty campaign spring"},
       "promo_net"},
      {"another status", R"({"af_status":"Organic"})", {"setUserProperty ad_network organic"},
       "organic"},
      {"non-organic without a source", R"({"af_status":"Non-organic","media_source":null})",
       {"setUserProperty ad_network organic"}, "organic"},
      {"no status", R"({"campaign":"c"})", {"setUserProperty campaign c"}, nullptr},
      {"unreadable", "{oops", {}, nullptr},
      {"failure", nullptr, {"setUserProperty ad_network unknown"}, nullptr},
  };
  for (const Case& c : cases) {
    AnalyticsWorld world;
    auto* provider = world.Add<AppsFlyerProvider>("AppsFlyerProvider");
    int received = 0;
    provider->ReceivedConversionData.Subscribe([&] { ++received; });
    if (c.conversion) {
      provider->onConversionDataSuccess(c.conversion);
    } else {
      provider->onConversionDataFail("error");
    }
    EXPECT_EQ(world.analytics->calls, c.properties) << c.what;
    EXPECT_TRUE(provider->HasConversionData) << c.what;
    EXPECT_EQ(received, 1) << c.what;
    EXPECT_EQ(world.engine->prefs().HasKey(AppsFlyerProvider::kAdSourceKey), c.storedSource != nullptr)
        << c.what;
    if (c.storedSource) {
      EXPECT_EQ(world.engine->prefs().GetString(AppsFlyerProvider::kAdSourceKey), c.storedSource);
    }
  }
}

// With no attribution settings the stand-in answers as a real service does for an organic
// install: half a second after the start, so the start-up does not wait out the time-out.
TEST(Attribution, AnOrganicInstallIsAnsweredHalfASecondAfterTheStart) {
  platform::StandinSettings::Set({}, nlohmann::json::object());
  platform::AttributionSdk::Reset();
  AnalyticsWorld world;
  auto* provider = world.Add<AppsFlyerProvider>("AppsFlyerProvider");
  provider->Initialize("app", "secret-key");
  world.Run(0.4);
  EXPECT_FALSE(provider->HasConversionData);
  world.Run(0.2);
  EXPECT_TRUE(provider->HasConversionData);
  EXPECT_EQ(world.analytics->calls.back(), "setUserProperty ad_network organic");
  platform::AttributionSdk::Reset();
}

TEST(Attribution, TenSecondsWithoutAnAnswerCountAsAFailure) {
  platform::StandinSettings::Set({}, {{"attribution", {{"conversion", nullptr}}}});  // silent
  platform::AttributionSdk::Reset();
  AnalyticsWorld world;
  auto* provider = world.Add<AppsFlyerProvider>("AppsFlyerProvider");
  provider->Initialize("app", "secret-key");
  world.Run(9.8);
  EXPECT_FALSE(provider->HasConversionData);
  world.Run(0.4);
  EXPECT_TRUE(provider->HasConversionData);
  EXPECT_EQ(world.analytics->calls.back(), "setUserProperty ad_network unknown");
  platform::AttributionSdk::Reset();
}

TEST(ConversionValues, TheReporterIsDisabledOnThisPlatformInBothVariants) {
  for (const char* setting : {"TRUE", "true", "", "no"}) {
    auto reporter = ConversionValueReporter::Create(setting);
    EXPECT_STREQ(reporter->Variant(),
                 std::string(setting) == "TRUE" || std::string(setting) == "true" ? "mid-core"
                                                                                  : "standard");
    EXPECT_FALSE(reporter->ReportLifetimeRevenue(0.5));
    EXPECT_EQ(reporter->lastRevenue(), 0.5);
  }
}

}  // namespace
}  // namespace rampline::sdk
