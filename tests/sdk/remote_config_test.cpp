// Remote configuration: values as the bridge delivers them (entry list or JSON text),
// what a failed or malformed answer keeps, the HTTP source against a local server, a
// fetch on every return from the background, and the local property list's bad input.
#include <gtest/gtest.h>

#include <chrono>

#include "LocalHttpServer.h"
#include "framework/core/HttpClient.h"
#include "platform/RemoteConfigStandin.h"
#include "sdk/LocalConfiguration.h"
#include "sdk_world.h"

namespace rampline::sdk::startup {
namespace {

struct FetchEvents {
  FetchEvents() {
    ok = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe([this] { ++success; });
    ko = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Subscribe([this] { ++fail; });
  }
  ~FetchEvents() {
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Unsubscribe(ok);
    FirebaseRemoteConfig::FirebaseRemoteConfigFetchedFailEvent.Unsubscribe(ko);
  }
  int success = 0, fail = 0, ok = 0, ko = 0;
};

// The JSON answer, case by case, after a first good set {"a": "1"}: what the map holds
// and which event came. Text that is no object is a failed fetch (the old values stay);
// the empty text is a success that changes nothing.
TEST(RemoteConfig, JsonAnswersReplaceOrKeepTheValues) {
  struct Case {
    const char* name;
    std::string json;
    bool success;
    std::map<std::string, std::string, std::less<>> values;
  };
  const std::vector<Case> cases = {
      {"object", R"({"b": "2", "n": 3, "o": {"x": [1]}, "t": true})", true,
       {{"b", "2"}, {"n", "3"}, {"o", R"({"x":[1]})"}, {"t", "true"}}},
      {"duplicate keys", R"({"b": "1", "b": "2"})", true, {{"b", "2"}}},
      {"empty text", "", true, {{"a", "1"}}},
      {"malformed", R"({"b": )", false, {{"a", "1"}}},
      {"not an object", R"(["b", "2"])", false, {{"a", "1"}}},
      {"empty object", "{}", true, {}},
  };
  for (const Case& c : cases) {
    SdkWorld world(SdkWorld::Setup{});
    Tovik::StartTovik();
    auto* remote = Tovik::Instance()->AddChild<FirebaseRemoteConfig>("FirebaseRemoteConfig");
    remote->ConfigJsonReceiver(R"({"a": "1"})");
    FetchEvents events;
    remote->ConfigJsonReceiver(c.json);
    EXPECT_EQ(events.success, c.success ? 1 : 0) << c.name;
    EXPECT_EQ(events.fail, c.success ? 0 : 1) << c.name;
    EXPECT_EQ(remote->remoteConfigs(), c.values) << c.name;
    EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady()) << c.name;
  }
}

// The entry-list answer through the stand-in: an empty list clears every value; a failed
// fetch after a success keeps the values and the ready flag; every return from the
// background fetches again and reads the file anew.
TEST(RemoteConfig, EntryListsFailuresAndAFetchAfterEachResume) {
  SdkWorld::Setup setup;
  setup.analytics = ConsentStatus::Granted;
  setup.remoteConfig = R"({"a": "1", "b": 2})";
  SdkWorld world(setup);
  Tovik::StartTovik();
  world.Seconds(0.2);
  ASSERT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady());
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("b"), "2");
  const std::string file = world.dir.Path() + "/remote.json";
  FetchEvents events;
  std::ofstream(file) << "{ broken";
  world.engine->SetApplicationPaused(true);
  world.engine->SetApplicationPaused(false);
  world.Seconds(0.2);
  EXPECT_EQ(events.fail, 1);
  EXPECT_TRUE(FirebaseRemoteConfig::FirebaseConfigReady());
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("a"), "1");
  std::ofstream(file, std::ios::trunc) << "{}";
  world.engine->SetApplicationPaused(true);
  world.engine->SetApplicationPaused(false);
  world.Seconds(0.2);
  EXPECT_EQ(events.success, 1);
  EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("a"), "");
  std::filesystem::resize_file(file, 0);
  std::ofstream(file, std::ios::trunc) << std::string(platform::RemoteConfigStandin::kMaxAnswerBytes + 1, ' ');
  world.engine->SetApplicationPaused(true);
  world.engine->SetApplicationPaused(false);
  world.Seconds(0.2);
  EXPECT_EQ(events.fail, 2);  // over 1 MiB
  int fetches = 0;
  for (const auto& r : world.Records("remoteConfig")) fetches += r.value("call", "") == "fetch";
  EXPECT_EQ(fetches, 4);
}

// The HTTP address of the settings, against a local server: a good answer, an error
// status, malformed text, a server too slow and a scheme other than http(s).
TEST(RemoteConfig, HttpSourceSucceedsOrFailsAndKeepsOldValues) {
  Talvane::Testing::LocalHttpServer server;
  server.server().Get("/ok", [](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"x": "from http"})", "application/json");
  });
  server.server().Get("/500", [](const httplib::Request&, httplib::Response& r) {
    r.status = 500;
    r.set_content(R"({"x": "error page"})", "application/json");
  });
  server.server().Get("/bad", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("<html>", "text/html");
  });
  server.server().Get("/slow", [&server](const httplib::Request&, httplib::Response& r) {
    server.Wait(std::chrono::milliseconds(3000));
    r.set_content(R"({"x": "late"})", "application/json");
  });
  server.Start();
  Talvane::Network::HttpClient client([](std::function<void()> work) {
    Talvane::Utility::ThreadUtility::ExecuteOnMainThread(std::move(work));
  });
  platform::RemoteConfigStandin::SetHttpGet(
      [&client](const std::string& url, std::function<void(platform::HttpAnswer)> done) {
        Talvane::Network::HttpRequest request;
        request.url = url;
        request.timeout = std::chrono::milliseconds(500);
        client.Send(std::move(request), [done](Talvane::Network::HttpResponse r) {
          done({r.Completed(), r.status, r.body, r.errorMessage});
        });
      });
  struct Case {
    std::string url;
    bool success;
  };
  for (const Case& c : {Case{server.Url("/ok"), true}, Case{server.Url("/500"), false},
                        Case{server.Url("/bad"), false}, Case{server.Url("/slow"), false},
                        Case{"ftp://127.0.0.1/x", false}}) {
    SdkWorld::Setup setup;
    setup.standins["remoteConfig"] = {{"url", c.url}};
    SdkWorld world(setup);
    Tovik::StartTovik();
    auto* remote = Tovik::Instance()->AddChild<FirebaseRemoteConfig>("FirebaseRemoteConfig");
    remote->ConfigJsonReceiver(R"({"x": "old"})");
    FetchEvents events;
    FirebaseRemoteConfig::Initialize();
    world.Frames(2);
    FirebaseRemoteConfig::FetchFirebaseRemoteConfig();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (events.success + events.fail == 0 && std::chrono::steady_clock::now() < deadline) {
      world.Frames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(events.success, c.success ? 1 : 0) << c.url;
    EXPECT_EQ(events.fail, c.success ? 0 : 1) << c.url;
    EXPECT_EQ(FirebaseRemoteConfig::GetValueForKey("x"), c.success ? "from http" : "old") << c.url;
  }
  platform::RemoteConfigStandin::SetHttpGet({});
}

// The local property list: values read as text; a malformed list or one whose root is
// no dictionary is one error line and no configuration.
TEST(LocalConfigurationFile, ValuesAndBadInput) {
  auto good = LocalConfiguration::Parse(
      R"(<?xml version="1.0"?><plist version="1.0"><dict><key>s</key><string>text</string>)"
      R"(<key>b</key><true/><key>i</key><integer>-3</integer><key>r</key><real>2.5</real>)"
      R"(<key>d</key><data>AAE=</data></dict></plist>)");
  ASSERT_TRUE(good);
  EXPECT_EQ(good->Find("s"), "text");
  EXPECT_EQ(good->Find("b"), "true");
  EXPECT_EQ(good->Find("i"), "-3");
  EXPECT_EQ(good->Find("r"), "2.5");
  EXPECT_FALSE(good->Find("d"));
  EXPECT_FALSE(good->Find("S"));
  for (const std::string& bad : {std::string("<plist><dict><key>a</key>"), std::string("not a list"),
                                std::string(R"(<plist version="1.0"><array><string>a</string></array></plist>)"),
                                std::string()}) {
    int errors = engine::EngineLog::ErrorCount();
    EXPECT_FALSE(LocalConfiguration::Parse(bad)) << bad;
    EXPECT_EQ(engine::EngineLog::ErrorCount() - errors, 1) << bad;
  }
  SdkWorld::Setup setup;
  SdkWorld world(setup);
  std::ofstream(world.dir.Path() + "/content/Android/AndroidConfiguration.plist", std::ios::trunc) << "<plist";
  Tovik::StartTovik();
  EXPECT_FALSE(Tovik::Instance()->configuration);
  EXPECT_EQ(Tovik::GetLocalParameter("appId"), "");
}

}  // namespace
}  // namespace rampline::sdk::startup
