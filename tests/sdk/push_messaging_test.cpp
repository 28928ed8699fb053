#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "framework/core/NativeProxyUtility.h"
#include "platform/NativeBridge.h"
#include "platform/NativeMessages.h"
#include "platform/PushMessagingStandin.h"
#include "platform/StandinSettings.h"
#include "sdk/FirebaseMessagingService.h"

namespace rampline::sdk {
namespace {

constexpr double kFrame = 1.0 / 60.0;

// An engine with the native message channel and the push stand-in answering from
// `settings` (the "push" section), and a started messaging service.
struct PushWorld {
  // The engine comes first because the message channel is installed on it. Both class names are
  // cleared before Install, so a registration left by another world is not in the way.
  explicit PushWorld(nlohmann::json push) {  // the "push" settings
    engine = std::make_unique<engine::Engine>(engine::EngineConfig{});
    platform::InstallNativeMessages(*engine);
    platform::StandinSettings::Set({}, {{"push", std::move(push)}});
    platform::NativeClasses::Unregister(platform::PushMessagingStandin::kClassName);
    platform::NativeClasses::Unregister(platform::PushMessagingStandin::kActivityClassName);
    platform::PushMessagingStandin::Install();
    service = std::make_shared<AndroidFirebaseMessagingService>();
    service->MessageReceived.Subscribe([this] { ++messages; });
    service->TokenReceived.Subscribe([this](const std::string& t) { tokens.push_back(t); });
  }
  // Runs while the service and the engine still exist, and removes the shared registrations and
  // settings so that the next test does not get this one's answers.
  ~PushWorld() {
    platform::NativeClasses::Unregister(platform::PushMessagingStandin::kClassName);
    platform::NativeClasses::Unregister(platform::PushMessagingStandin::kActivityClassName);
    platform::StandinSettings::Set({}, nlohmann::json::object());
  }
  void Start() {
    service->StartService([this](bool ok) { started = ok; });
  }
  // Runs whole frames, so it can overshoot by about one frame. Keep expected moments several
  // frames away from the end of a run.
  void Run(double seconds) {
    for (double t = 0; t < seconds; t += kFrame) engine->RunFrame(kFrame);
  }
  std::unique_ptr<engine::Engine> engine;
  std::shared_ptr<AndroidFirebaseMessagingService> service;
  bool started = false;
  int messages = 0;
  std::vector<std::string> tokens;
};

TEST(PushMessaging, StartsAtOnceAndTheTokenArrivesLater) {
  PushWorld world(nlohmann::json{{"token", "token-1"}, {"tokenDelay", 0.5}});
  std::vector<std::string> lines;
  const int token = engine::EngineLog::Subscribe([&](const engine::LogEntry& e) {
    if (e.message.find("::OnTokenFetchSucceeded") != std::string::npos) lines.push_back(e.message);
  });
  world.Start();
  // No frame has run yet: the start succeeds without waiting for the token.
  EXPECT_TRUE(world.started);
  EXPECT_TRUE(world.service->PushToken().empty());
  world.Run(1.0);
  // The handler refers to the local lines, so it has to be removed before they go out of scope.
  engine::EngineLog::Unsubscribe(token);
  EXPECT_EQ(world.tokens, std::vector<std::string>{"token-1"});
  // The proxy's line names its component's type.
  EXPECT_EQ(lines, std::vector<std::string>{"rampline.sdk.AndroidFirebaseMessagingComponent::OnTokenFetchSucceeded"});
  EXPECT_EQ(world.service->PushToken(), "token-1");

  int succeeded = 0;
  // Subscribed after the first start, so the count covers the second one alone.
  world.service->InitializationSucceeded.Subscribe([&] { ++succeeded; });
  world.Start();  // a second start warns and raises nothing
  EXPECT_EQ(succeeded, 0);
}

TEST(PushMessaging, AFailedFetchAfterTheStartChangesNothing) {
  PushWorld world(nlohmann::json{{"tokenFailure", "no network"}});
  int failed = 0;
  world.service->InitializationFailed.Subscribe([&] { ++failed; });
  world.Start();
  world.Run(1.0);
  // The start had already succeeded when the fetch failed, so it is neither taken back nor
  // reported as a failed initialization.
  EXPECT_TRUE(world.service->IsInitialized());
  EXPECT_EQ(failed, 0);
  EXPECT_TRUE(world.tokens.empty());
}

TEST(PushMessaging, MessagesReplaceTheDataAndOddOnesLeaveItEmpty) {
  PushWorld world(nlohmann::json{{"messages",
                    {{{"at", 0.2}, {"message", {{"data", {{"ardenza.a", "1"}, {"b", 2}}}}}},
                     {{"at", 0.4}, {"message", "not json"}},
                     {{"at", 0.6}, {"message", {{"notification", "x"}}}},
                     {{"at", 0.8}, {"message", {{"data", {{"c", "3"}}}}}}}}});
  world.Start();
  // The runs end near 0.3, 0.5, 0.7 and 1.0 s, each after one more message. The malformed text and
  // the message without data clear the map but raise no event, so the count ends at 2, not 4.
  world.Run(0.3);
  EXPECT_EQ(world.messages, 1);
  EXPECT_EQ(world.service->GetData(),
            (std::map<std::string, std::string>{{"ardenza.a", "1"}, {"b", "2"}}));
  std::map<std::string, std::string>& live = world.service->GetData();
  world.Run(0.2);
  EXPECT_TRUE(live.empty()) << "GetData hands out the live map, which the next message clears";
  world.Run(0.2);
  EXPECT_FALSE(world.service->HasData());
  world.Run(0.3);
  EXPECT_EQ(world.messages, 2);
  EXPECT_EQ(world.service->GetData(), (std::map<std::string, std::string>{{"c", "3"}}));
}

TEST(PushMessaging, LaunchExtrasAreAnnouncedOnceAndNeedAMessageId) {
  struct Case {
    const char* what;
    nlohmann::json extras;
    std::map<std::string, std::string> data;
    int announced;
  };
  // Of the launch extras only the key starting with "ardenza." is kept. Messages received while
  // running are not filtered this way: "b" came through in the test above.
  const Case cases[] = {
      {"a notification tap",
       {{"google.message_id", "m-1"}, {"ardenza.level", "4"}, {"other", "x"}},
       {{"ardenza.level", "4"}},
       1},
      {"extras without a message id", {{"ardenza.level", "4"}}, {}, 0},
  };
  for (const Case& c : cases) {
    PushWorld world(nlohmann::json{{"launchExtras", c.extras}});
    world.Start();
    world.service->Fetch();
    world.service->Fetch();  // the same launch intent again
    EXPECT_EQ(world.messages, c.announced) << c.what;
    EXPECT_EQ(world.service->GetData(), c.data) << c.what;
  }
  PushWorld none(nlohmann::json::object());
  none.Start();
  none.service->Fetch();
  EXPECT_FALSE(none.service->HasData());
  EXPECT_EQ(none.messages, 0);
}

TEST(PushMessaging, StoppingRemovesTheProxyAndAServicesOnlyDeviceCallsNothing) {
  PushWorld world(nlohmann::json{{"token", "t"}});
  world.Start();
  const std::string proxy = world.service->ProxyName();
  ASSERT_FALSE(proxy.empty());
  EXPECT_NE(Talvane::Utility::NativeProxyUtility::GetNativeProxy<AndroidFirebaseMessagingComponent>(proxy),
            nullptr);
  world.service->StopService({});
  world.Run(0.1);
  EXPECT_EQ(Talvane::Utility::NativeProxyUtility::GetNativeProxy<AndroidFirebaseMessagingComponent>(proxy),
            nullptr);
  EXPECT_FALSE(world.service->HoldsNativeClass());
  EXPECT_FALSE(world.service->IsInitialized());

  // The override is static and would reach later tests, so it is removed before the checks. The
  // start still succeeds, but the configured token does not arrive within the 1.0 s.
  AndroidFirebaseMessagingService::SetServicesOnlyTest([] { return true; });
  PushWorld servicesOnly(nlohmann::json{{"token", "t"}});
  servicesOnly.Start();
  servicesOnly.Run(1.0);
  AndroidFirebaseMessagingService::SetServicesOnlyTest({});
  EXPECT_TRUE(servicesOnly.service->IsInitialized());
  EXPECT_TRUE(servicesOnly.tokens.empty());
  EXPECT_FALSE(servicesOnly.service->HoldsNativeClass());
}

}  // namespace
}  // namespace rampline::sdk
