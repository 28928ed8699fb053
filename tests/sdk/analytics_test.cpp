#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <type_traits>
#include <variant>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "platform/AnalyticsStandin.h"
#include "platform/AttributionSdk.h"
#include "platform/NativeBridge.h"
#include "platform/StandinSettings.h"
#include "sdk/AnalyticsTracker.h"
#include "sdk/AppsFlyerProvider.h"
#include "sdk/ConversionValueReporter.h"
#include "sdk/FirebaseBinding.h"
#include "support/UniqueTempDir.h"

namespace rampline::sdk {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// The native analytics class, recording each call as "method name {k=v,...}".
class RecordingAnalytics final : public platform::NativeObject {
 public:
  std::vector<std::string> calls;
  // Turns a call into one line, choosing the form by the type each argument holds. A fill event
  // with one parameter becomes "logEvent ad_fill {ad_type=rewarded}", and the caller gets a
  // default value back.
  platform::NativeValue Call(std::string_view method, const platform::NativeArgs& args) override {
    std::string line(method);
    for (const platform::NativeValue& arg : args) {
      if (const auto* parameters = std::get_if<platform::NativeParameters>(&arg)) {
        // Text as it is; numbers as JSON, so a type change shows.
        line += " {";
        for (std::size_t i = 0; i < parameters->size(); ++i) {
          const auto& [key, value] = (*parameters)[i];
          line += (i ? "," : "") + key + "=";
          std::visit(
              [&line](const auto& v) {
                // A number appended straight to the string would be converted to a single
                // character, so it goes through JSON behind a "#". The text 3 is written as 3, the
                // integer as #3 and the double as #3.0.
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                  line += v;
                } else {
                  line += "#" + nlohmann::json(v).dump();
                }
              },
              value);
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

// Owns an engine and a recorder. The constructor takes the native class name over from whoever
// holds it, so two of these worlds can't be used at the same time: the second would receive the
// calls meant for the first.
struct AnalyticsWorld {
  AnalyticsWorld() {
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{});
    analytics = std::make_shared<RecordingAnalytics>();
    platform::NativeClasses::Unregister(FirebaseBinding::kNativeClass);
    platform::NativeClasses::Register(FirebaseBinding::kNativeClass, analytics);
  }
  ~AnalyticsWorld() { platform::NativeClasses::Unregister(FirebaseBinding::kNativeClass); }
  // Steps until the added frames reach the given time, so 0.1 second is about six frames. Tests of
  // a time limit therefore look a little before and a little after it.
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

// Interstitial and rewarded adverts share one display count: four of one and one of the other
// reach the ads_5 milestone. The rewarded one also sends ad_video, which an interstitial doesn't,
// as the single call for the sixth shows. The stored 6 proves that neither the banner nor a fill
// was counted.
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

// Parameters reach the stand-in's record with the caller's types: a tiny revenue stays a
// double that reads back to the very same value, whole numbers stay whole numbers.
TEST(AnalyticsRecord, ParametersKeepTheirTypesAndDoublesReadBackExactly) {
  rampline::testing::UniqueTempDir dir("rampline-analytics");
  platform::StandinOptions options;
  options.dataDir = dir.path();
  platform::StandinSettings::Set(options, nlohmann::json::object());
  platform::NativeClasses::Unregister(FirebaseBinding::kNativeClass);
  platform::AnalyticsStandin::Install();
  // Values that a careless conversion would change: fixed six decimals would write the first as
  // 0.000001 and the second as 0.000000, 0.1 + 0.2 differs from 0.3 in its last digits, and 0.0
  // could turn into a whole number.
  const std::vector<double> values{0.00000071, 4.9e-7, 0.1 + 0.2, 1234.5678901234567, 0.0};
  for (double value : values) {
    FirebaseBinding::LogEvent("ad_impression",
                              {{"currency", "USD"}, {"count", std::int64_t{3}}, {"value", value}});
  }
  // Global state is put back before the checks, because a failed ASSERT leaves the test at once
  // and would skip it.
  platform::NativeClasses::Unregister(FirebaseBinding::kNativeClass);
  platform::StandinSettings::Set({}, nlohmann::json::object());

  std::ifstream in(dir.path() / "standins" / "analytics.jsonl");
  std::vector<nlohmann::json> parameters;
  for (std::string line; std::getline(in, line);) {
    const auto record = nlohmann::json::parse(line);
    if (record.contains("parameters")) parameters.push_back(record.at("parameters"));
  }
  ASSERT_EQ(parameters.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    EXPECT_EQ(parameters[i].at("currency"), "USD");
    EXPECT_TRUE(parameters[i].at("count").is_number_integer()) << parameters[i].dump();
    ASSERT_TRUE(parameters[i].at("value").is_number_float()) << parameters[i].dump();
    EXPECT_EQ(parameters[i].at("value").get<double>(), values[i]) << parameters[i].dump();
  }
  // Shortest form: 7.1e-07, not a fixed six decimals nor seventeen digits.
  EXPECT_EQ(parameters[0].at("value").dump(), "7.1e-07");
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
  // A status of 204 passes as well as 200. A 503 has no transport error and still fails the check,
  // so being reachable isn't enough.
  for (const Case& c : {Case{200, HttpError::None, true}, Case{204, HttpError::None, true},
                        Case{503, HttpError::None, false}, Case{0, HttpError::Network, false}}) {
    AnalyticsWorld world;
    auto* tracker = world.Add<AnalyticsTracker>("AnalyticsTracker");
    // This check answers inside the call, so the empty list after TrackAdFail shows that the
    // tracker itself puts the work off to the end of the frame.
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

// The size is the diagonal in inches, each side divided by the density: 1920/240 = 8 and 1200/240
// = 5 give the root of 89, about 9.4. A density of 0 gives no size and counts as not a tablet.
// TrackNoTablet stores a flag under its tracked key, which stops the second call.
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
  // A null media_source with a non-organic status falls back to organic. Without a status the
  // source is left alone, but the campaign still goes through. A failure sets the property to
  // unknown and stores nothing.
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
    // Unreadable data and failures have to raise the event as well, and once: a listener waiting
    // for attribution would otherwise go on waiting.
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
  // Checks at 0.4 and 0.6 second stand on either side of the half second, with room for whole
  // frames.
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
  // The two checks stand at about 9.8 and 10.2 seconds. After the limit the provider does what it
  // does on a failure callback, setting the source to unknown, so silence doesn't hold up whoever
  // waits for the data.
  world.Run(9.8);
  EXPECT_FALSE(provider->HasConversionData);
  world.Run(0.4);
  EXPECT_TRUE(provider->HasConversionData);
  EXPECT_EQ(world.analytics->calls.back(), "setUserProperty ad_network unknown");
  platform::AttributionSdk::Reset();
}

// "TRUE" and "true" choose the mid-core variant, and the other values tried give the standard one.
// Reporting returns false in both, yet the revenue is still remembered and can be read from
// lastRevenue.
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
