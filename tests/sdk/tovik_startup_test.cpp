// The SDK's start-up: what each consent state lets start, the wait for the first remote
// fetch (ended by success, by failure, skipped where no fetch can come), the first-run
// wait for attribution, and what a second start or a late consent change does.
#include <gtest/gtest.h>

#include "sdk/AnalyticsTypes.h"
#include "sdk/FirebaseCrashlyticsService.h"
#include "sdk/FirebaseMessagingService.h"
#include "sdk/TesterGUI.h"
#include "sdk_world.h"

namespace rampline::sdk::startup {
namespace {

// Seconds from the start until the ad provider's start began; -1 when it never did.
double SecondsUntilAdsStart(SdkWorld& world, double limit) {
  bool started = false;
  const int token = Tovik::InitializationStartEvent.Subscribe([&started] { started = true; });
  double elapsed = 0;
  while (!started && elapsed < limit) {
    world.Frames(1);
    elapsed += 1.0 / 60;
  }
  Tovik::InitializationStartEvent.Unsubscribe(token);
  return started ? elapsed : -1;
}

// Unknown analytics consent: only the banner mechanism, the social SDK and the tablet
// check. Granted or Denied: remote configuration, attribution and the ad start in the
// same pass, with analytics collection on or off.
TEST(TovikStartUp, ConsentStatesDecideWhatStarts) {
  struct Case {
    ConsentStatus analytics;
    bool started;
    bool collection;
  };
  for (const Case& c : {Case{ConsentStatus::Unknown, false, false},
                        Case{ConsentStatus::Granted, true, true},
                        Case{ConsentStatus::Denied, true, false}}) {
    SdkWorld::Setup setup;
    setup.analytics = c.analytics;
    SdkWorld world(setup);
    Tovik::StartTovik();
    const Tovik::StartUpStates s = Tovik::States();
    const std::string label = Talvane::Consent::ToString(c.analytics);
    EXPECT_TRUE(s.started) << label;
    EXPECT_EQ(s.remoteConfigStarted, c.started) << label;
    EXPECT_EQ(s.attributionStarted, c.started) << label;
    EXPECT_EQ(s.adsRoutineLaunched, c.started) << label;
    EXPECT_TRUE(s.socialSdkStarted) << label;
    EXPECT_TRUE(world.HasObject("BannerMechanism")) << label;
    EXPECT_EQ(world.HasObject("FirebaseRemoteConfig"), c.started) << label;
    world.Seconds(0.5);
    bool collectionRecorded = false;
    for (const auto& r : world.Records("analytics")) {
      if (r.contains("collection") && !r.contains("event")) {  // the switch, not an event line
        collectionRecorded = true;
        EXPECT_EQ(r["collection"].get<bool>(), c.collection) << label;
      }
    }
    EXPECT_EQ(collectionRecorded, c.started) << label;
    bool noTablet = false;
    for (const auto& r : world.Records("analytics")) noTablet |= r.value("event", "") == "no_tablet";
    EXPECT_TRUE(noTablet) << label;
  }
}

// A late consent answer starts everything in its pass; a second StartTovik and later
// changes start nothing again.
TEST(TovikStartUp, LateConsentStartsOnceAndLaterChangesStartNothing) {
  SdkWorld world(SdkWorld::Setup{});
  Tovik::StartTovik();
  Tovik* first = Tovik::Instance();
  EXPECT_FALSE(Tovik::States().remoteConfigStarted);
  auto routine = world.engine->routines().Start(Tovik::ShowConsent());
  world.Seconds(1.5);  // the headless popup accepts after one second
  EXPECT_FALSE(world.engine->routines().IsRunning(routine));
  EXPECT_EQ(world.consent()->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Granted);
  Tovik::StartUpStates s = Tovik::States();
  EXPECT_TRUE(s.remoteConfigStarted);
  EXPECT_TRUE(s.attributionStarted);
  Tovik::StartTovik();
  EXPECT_EQ(Tovik::Instance(), first);
  const auto children = first->sceneObject().childCount();
  world.consent()->SetConsentStatus(ConsentType::Analytics, ConsentStatus::Denied);
  first->OnConsentStatusChanged();
  EXPECT_EQ(first->sceneObject().childCount(), children);
  EXPECT_EQ(world.engine->FindObjectsOfType<AppsFlyerProvider>(true).size(), 1u);
}

// With "initialize_after_remote_config" the ad start waits for the first fetch: a
// success or a failure ends the wait; a device that makes no remote calls does not wait.
TEST(TovikStartUp, FetchWaitEndsOnSuccessOnFailureAndIsSkippedWithoutTheBridge) {
  struct Case {
    const char* name;
    std::string remote;      // the --remote-config text; "missing" for a missing file
    bool servicesOnly;
    bool fetched;            // a fetch answered before the ads started
    bool noBridge = false;   // the native remote configuration answers nothing
  };
  for (const Case& c : {Case{"success", R"({"a": "1"})", false, true},
                        Case{"failure", "not json", false, true},
                        Case{"services only", R"({"a": "1"})", true, false},
                        Case{"no bridge", R"({"a": "1"})", false, true, true}}) {
    SdkWorld::Setup setup;
    setup.analytics = ConsentStatus::Granted;
    setup.list.push_back({"initialize_after_remote_config", "TRUE"});
    setup.remoteConfig = c.remote;
    if (c.servicesOnly) setup.list.push_back({"FORCE_HMS", "True"});
    SdkWorld world(setup);
    if (c.noBridge) platform::NativeClasses::Unregister(FirebaseRemoteConfig::kBridgeClass);
    Tovik::StartTovik();
    // Without a bridge the wait ends in the same pass, as its missing answer is a failure.
    EXPECT_EQ(Tovik::States().adsRoutineLaunched, c.servicesOnly || c.noBridge) << c.name;
    const double seconds = SecondsUntilAdsStart(world, 3.0);
    EXPECT_GE(seconds, 0) << c.name;
    EXPECT_EQ(FirebaseRemoteConfig::FirebaseConfigFetched(), c.fetched) << c.name;
  }
}

// First run with "wait_for_deeplink": the provider starts after the configured wait
// (6 s by default, "deepling_wait_time" only without "deeplink_wait_time", 6 s for a
// value that does not parse), and not before attribution answered or timed out.
TEST(TovikStartUp, FirstRunWaitsForTheDeeplinkTime) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> keys;
    bool attributionAnswers;
    double atLeast;
    double atMost;
  };
  const std::vector<Case> cases = {
      {"default", {}, true, 6.0, 6.3},
      {"second key", {{"deepling_wait_time", "2"}}, true, 2.0, 2.3},
      {"first key wins", {{"deeplink_wait_time", "1"}, {"deepling_wait_time", "4"}}, true, 1.0, 1.3},
      {"unparsable", {{"deeplink_wait_time", "soon"}}, true, 6.0, 6.3},
      // An empty first key is there: the second is not read, and empty gives the default.
      {"empty first key", {{"deeplink_wait_time", ""}, {"deepling_wait_time", "2"}}, true, 6.0, 6.3},
      // Read as every number of the configuration: blanks around it, no C-only forms.
      {"blank after", {{"deeplink_wait_time", "3 "}}, true, 3.0, 3.3},
      {"hexadecimal", {{"deeplink_wait_time", "0x2p0"}}, true, 6.0, 6.3},
      {"infinite", {{"deeplink_wait_time", "inf"}}, true, 6.0, 6.3},
      {"attribution time-out", {{"deeplink_wait_time", "1"}}, false, 10.0, 10.4},
  };
  for (const Case& c : cases) {
    SdkWorld::Setup setup;
    setup.analytics = ConsentStatus::Granted;
    setup.list.push_back({"wait_for_deeplink", "TRUE"});
    for (const auto& key : c.keys) setup.list.push_back(key);
    setup.standins["attribution"] = {{"conversion", nullptr}};
    if (c.attributionAnswers) {
      setup.standins["attribution"] = {{"conversion", {{"af_status", "Organic"}}}, {"delaySeconds", 0.5}};
    }
    SdkWorld world(setup);
    Tovik::StartTovik();
    const double seconds = SecondsUntilAdsStart(world, 12.0);
    EXPECT_GE(seconds, c.atLeast) << c.name;
    EXPECT_LE(seconds, c.atMost) << c.name;
  }
}

// Local and remote look-ups: the local value until a fetch, the remote value when it is
// not empty, exact keys; a list whose root is no dictionary reads as empty.
TEST(TovikLookups, RemoteOverridesLocalUnlessEmpty) {
  SdkWorld::Setup setup;
  setup.analytics = ConsentStatus::Granted;
  setup.list.push_back({"TESTER_GUI_ON", "FALSE"});
  setup.list.push_back({"Shared", "local"});
  setup.list.push_back({"Blank", "local blank"});
  setup.remoteConfig = R"({"Shared": "remote", "Blank": "", "Number": 7, "Shared ": "spaced"})";
  SdkWorld world(setup);
  Tovik::StartTovik();
  EXPECT_EQ(Tovik::GetParameter("Shared"), "local");
  EXPECT_EQ(Tovik::GetRemoteParameter("Shared"), "");
  world.Seconds(0.2);
  ASSERT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady());
  EXPECT_EQ(Tovik::GetParameter("Shared"), "remote");
  EXPECT_EQ(Tovik::GetParameter("Blank"), "local blank");
  EXPECT_EQ(Tovik::GetRemoteParameter("Number"), "7");
  EXPECT_EQ(Tovik::GetParameter("shared"), "");
  EXPECT_EQ(Tovik::GetLocalParameter("Shared"), "local");
  EXPECT_EQ(Tovik::GetAppId(), "com.test");
}

// The facade's crash-report and push-messaging accessors answer the container's services,
// and nothing where the container runs none.
TEST(TovikLookups, CrashReportAndMessagingServicesComeFromTheContainer) {
  {
    SdkWorld world(SdkWorld::Setup{});
    EXPECT_EQ(Tovik::FirebaseCrashlytics(), nullptr);
    EXPECT_EQ(Tovik::FirebaseMessaging(), nullptr);
  }
  RegisterAnalyticsTypes();
  SdkWorld::Setup setup;
  setup.services = {Talvane::TypeName<AndroidFirebaseCrashlyticsService>(),
                    Talvane::TypeName<AndroidFirebaseMessagingService>()};
  SdkWorld world(setup);
  ASSERT_NE(Tovik::FirebaseCrashlytics(), nullptr);
  ASSERT_NE(Tovik::FirebaseMessaging(), nullptr);
  EXPECT_EQ(Tovik::FirebaseCrashlytics(), Talvane::Core::GetService<IFirebaseCrashlyticsService>());
  EXPECT_EQ(Tovik::FirebaseMessaging(), Talvane::Core::GetService<IFirebaseMessagingService>());
}

// A key read over and over is written down for the dump once; a fetch result, or the
// same key read another way, has it written down again, so the record always holds the
// value and origin that the last GetParameter answered.
TEST(TovikLookups, GetParameterRecordsEachKeyOnceUntilTheAnswersChange) {
  SdkWorld::Setup setup;
  setup.list.push_back({"Shared", "local"});
  SdkWorld world(setup);
  Tovik::StartTovik();
  auto* remote = FirebaseRemoteConfig::Instance();
  if (!remote) remote = Tovik::Instance()->AddChild<FirebaseRemoteConfig>("FirebaseRemoteConfig");
  auto record = [](const std::string& key) {
    for (const ParameterRead& read : ParameterReads::All()) {
      if (read.key == key) return read.value + "/" + read.origin;
    }
    return std::string("unrecorded");
  };
  const std::size_t before = ParameterReads::Recordings();
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(Tovik::GetParameter("Shared"), "local");
    ASSERT_EQ(Tovik::GetParameter("Absent"), "");
  }
  EXPECT_EQ(ParameterReads::Recordings() - before, 2u);
  EXPECT_EQ(record("Shared"), "local/local");
  EXPECT_EQ(record("Absent"), "/default");

  remote->ConfigJsonReceiver(R"({"Shared": "remote", "Absent": "now here"})");
  EXPECT_EQ(Tovik::GetParameter("Shared"), "remote");
  EXPECT_EQ(Tovik::GetParameter("Absent"), "now here");
  EXPECT_EQ(record("Shared"), "remote/remote");
  EXPECT_EQ(record("Absent"), "now here/remote");

  EXPECT_EQ(Tovik::GetLocalParameter("Shared"), "local");
  EXPECT_EQ(record("Shared"), "local/local");
  EXPECT_EQ(Tovik::GetParameter("Shared"), "remote");
  EXPECT_EQ(record("Shared"), "remote/remote");

  remote->ConfigJsonReceiver("{}");  // an empty fetch: the local value is back
  EXPECT_EQ(Tovik::GetParameter("Shared"), "local");
  EXPECT_EQ(Tovik::GetParameter("Absent"), "");
  EXPECT_EQ(record("Absent"), "/default");
}

}  // namespace
}  // namespace rampline::sdk::startup

namespace rampline::sdk::startup {
namespace {

// The testers' overlay comes only with the remote switch, stays hidden, and opens on
// the four corners tapped in order.
TEST(TesterOverlay, ComesWithTheRemoteSwitchAndOpensOnTheCorners) {
  for (const char* value : {"TRUE", "true"}) {
    SdkWorld::Setup setup;
    setup.analytics = ConsentStatus::Granted;
    setup.remoteConfig = std::string(R"({"TESTER_GUI_ON": ")") + value + "\"}";
    SdkWorld world(setup);
    Tovik::StartTovik();
    world.Seconds(0.3);
    auto* gui = world.engine->FindObjectOfType<TesterGUI>(true);
    ASSERT_EQ(gui != nullptr, std::string(value) == "TRUE") << value;
    if (!gui) continue;
    EXPECT_FALSE(gui->IsShown());
    const float w = static_cast<float>(world.engine->screen().width);
    const float h = static_cast<float>(world.engine->screen().height);
    gui->Tap({5.f, h - 5.f});
    gui->Tap({w / 2, h / 2});  // a tap elsewhere starts over
    EXPECT_FALSE(gui->IsShown());
    for (engine::Vec2 corner : {engine::Vec2{5.f, h - 5.f}, engine::Vec2{w - 5.f, h - 5.f},
                                engine::Vec2{w - 5.f, 5.f}, engine::Vec2{5.f, 5.f}}) {
      gui->Tap(corner);
    }
    EXPECT_TRUE(gui->IsShown());
  }
}

}  // namespace
}  // namespace rampline::sdk::startup
