// JSON from outside (upload answers, conversion data, push messages, remote configuration,
// the stored impression list) nested past the bound is malformed input with that reader's
// usual fallback; before the bound, 60,000 levels overflowed the stack while printing.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/JsonNesting.h"
#include "engine/MemoryPreferenceStore.h"
#include "sdk/AdImpressionTracker.h"
#include "sdk/AppsFlyerProvider.h"
#include "sdk/FirebaseMessagingService.h"
#include "sdk_world.h"

namespace rampline::sdk {
namespace {

std::string Nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// `levels` deep in all: the object holding the value is one of them.
std::string Member(const char* key, int levels) {
  return std::string(R"({")") + key + R"(":)" + Nested(levels - 1) + "}";
}

TEST(OutsideJsonNesting, DeepDocumentsAreRefusedByEveryReader) {
  const std::string deep = Member("a", 60'000);
  EXPECT_EQ(AdImpressionTracker::ReadUploadAnswer(
                R"({"status":"ok","message":)" + Nested(60'000) + "}")
                .ok,
            false);
  EXPECT_EQ(AppsFlyerProvider::ReadConversion(deep).error, "the conversion data is not JSON");
  EXPECT_FALSE(AndroidFirebaseMessagingService::ReadMessageData(
                   R"({"data":)" + Member("k", 60'000) + "}")
                   .has_value());
  // At the bound itself, each reader takes the document.
  EXPECT_TRUE(AdImpressionTracker::ReadUploadAnswer(
                  R"({"status":"ok","message":)" + Nested(engine::kMaxJsonNesting - 1) + "}")
                  .ok);
  EXPECT_EQ(AppsFlyerProvider::ReadConversion(Member("a", engine::kMaxJsonNesting)).error, "");
  const auto data = AndroidFirebaseMessagingService::ReadMessageData(
      R"({"data":)" + Member("k", engine::kMaxJsonNesting - 1) + "}");
  ASSERT_TRUE(data.has_value());
  EXPECT_EQ(data->at(0).second, Nested(engine::kMaxJsonNesting - 2));
}

TEST(OutsideJsonNesting, ADeepRemoteConfigurationIsAFailedFetch) {
  // As a JSON answer of the bridge, and as the --remote-config file.
  {
    startup::SdkWorld world(startup::SdkWorld::Setup{});
    Tovik::StartTovik();
    auto* remote = Tovik::Instance()->AddChild<FirebaseRemoteConfig>("FirebaseRemoteConfig");
    remote->ConfigJsonReceiver(R"({"a": "1"})");
    remote->ConfigJsonReceiver(Member("o", 60'000));
    EXPECT_EQ(remote->remoteConfigs(), (std::map<std::string, std::string, std::less<>>{{"a", "1"}}));
  }
  startup::SdkWorld::Setup setup;
  setup.analytics = startup::ConsentStatus::Granted;
  setup.remoteConfig = Member("b", 60'000);
  startup::SdkWorld world(setup);
  Tovik::StartTovik();
  world.Seconds(0.2);
  EXPECT_FALSE(FirebaseRemoteConfig::FirebaseConfigReady());
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("b"), "");
}

TEST(OutsideJsonNesting, ADeepStoredImpressionListStartsEmpty) {
  auto prefs = std::make_unique<engine::MemoryPreferenceStore>();
  prefs->SetString(AdImpressionTracker::kListKey,
                   R"([{"auction_id":"x","extra":)" + Nested(60'000) + "}]");
  engine::EngineConfig config;
  config.prefs = std::move(prefs);
  engine::Engine engine(std::move(config));
  auto* tracker = engine.CreateObject("AdImpressionTracker")->AddComponent<AdImpressionTracker>();
  tracker->SetHost({});
  tracker->Initialize();
  EXPECT_TRUE(tracker->impressionList.empty());
}

}  // namespace
}  // namespace rampline::sdk
