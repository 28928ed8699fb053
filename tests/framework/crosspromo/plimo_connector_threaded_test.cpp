// The promotion server connector against tools/promo-server: consent deciding when and
// with which identifier the queue is asked for, the exact request body, retries on 503,
// one attempt on 400 with the identifier masked, 204, units missing from the answer, bad
// answers, and the "display" impression event.
#include <gtest/gtest.h>

#include "crosspromo_test_support.h"
#include "framework/core/Config.h"
#include "framework/core/JsonSerialization.h"
#include "framework/crosspromo/plimo/PlimoImpressionTarget.h"
#include "framework/crosspromo/plimo/PlimoWaterfallSource.h"
#include "platform/AdvertisingIdentifier.h"
#include "promo_server_support.h"

namespace Talvane::CrossPromo::Plimo {
namespace {

using namespace CrossPromo::testing;
using nlohmann::json;

// Several tests count this text in the captured log, so it has to be distinctive. It must also
// differ from DefaultIdfa, or the granted and denied cases could not be told apart.
constexpr const char* kIdfa = "5d3f7a21-1111-4c4c-9999-0123456789ab";

// The lists differ on purpose: banner has an empty impression_url, video a filled one,
// interstitial nulls and two assets, and rewarded nothing, which provokes the empty-queue warning.
// The text must end with its closing brace, because the size test inserts blanks just before the
// last character.
const char* kFourUnitQueue = R"({"app": "com.rampline.test", "ad_units": {
  "banner": [{"app_id": "com.b.one", "app_name": "B", "click_url": "{{server}}/track/click/com.b.one",
              "impression_url": "", "app_type": "game",
              "assets": {"standard": "{{server}}/creatives/b.png", "ipad": "{{server}}/creatives/b-wide.png"}}],
  "video": [{"app_id": "com.v.one", "app_name": "V", "click_url": "{{server}}/track/click/com.v.one",
             "impression_url": "{{server}}/track/impression/com.v.one", "app_type": "game",
             "assets": {"video": "{{server}}/creatives/v.mp4"}}],
  "interstitial": [{"app_id": "com.i.one", "app_name": "I", "click_url": null,
                    "impression_url": null, "app_type": "app",
                    "assets": {"html": "{{server}}/creatives/i.html", "video": "{{server}}/creatives/i.mp4"}}],
  "rewarded": []}})";

// Members are destroyed in reverse order of declaration, so source goes first, while the server,
// log, waits and controllers that its callbacks use still exist. Keep it last.
struct ConnectorWorld {
  std::shared_ptr<FakeConsent> consent = std::make_shared<FakeConsent>();
  std::shared_ptr<FakeMetadata> metadata = std::make_shared<FakeMetadata>();
  std::map<AdUnit, std::shared_ptr<PlainController>> controllers;
  std::vector<float> waits;
  LogCapture log;
  PromoServer server;
  PlimoWaterfallSource source;

  // The server is not started here but in Start, which lets a test set the consent status and
  // write the queue before the connector can ask for it. With withConsent false a null consent
  // source is installed.
  explicit ConnectorWorld(std::vector<std::string> serverArgs = {}, bool withConsent = true)
      : server(std::move(serverArgs)) {
    Utility::ThreadUtility::RecordMainThread();
    SetAdConsentSource(withConsent ? consent : nullptr);
    SetApplicationMetadataSource(metadata);
    rampline::platform::SetAdvertisingIdentifierStandIn({kIdfa, true, ""});
    // Walks AdUnit by its numeric values 0 to 3. A unit outside that range would have no
    // controller, and the lookup in Start would insert a null one for it.
    for (int unit = 0; unit < 4; ++unit) {
      controllers[static_cast<AdUnit>(unit)] =
          std::make_shared<PlainController>(static_cast<AdUnit>(unit));
      // The download function ignores its arguments, so no creative is ever fetched. When
      // IsAvailable turns true in these tests, it therefore reflects the queue that arrived and
      // not a finished download.
      controllers[static_cast<AdUnit>(unit)]->SetContext(
          {std::make_shared<AssetsDownloadManager>([](auto&&...) {}), nullptr, 1, {}});
    }
    // Records the requested delay but queues the retry at once, so a run with two waits of 3
    // seconds costs no real time and still leaves {3, 3} in waits to compare.
    source.SetRetryScheduler([this](float seconds, std::function<void()> again) {
      waits.push_back(seconds);
      Utility::ThreadUtility::ExecuteOnMainThread(std::move(again));
    });
  }
  // The connector is stopped before the global sources are cleared, so it does not run on with its
  // consent and metadata sources taken away.
  ~ConnectorWorld() {
    source.Deinitialize();
    SetAdConsentSource(nullptr);
    SetApplicationMetadataSource(nullptr);
  }
  // A failed assertion returns from Start only, with the connector not initialized; the calling
  // test goes on and fails at its next wait. Call it after the consent status and queue are in
  // place.
  void Start(const std::string& plimoNode = "{}") {
    const std::string& url = server.Start();
    ASSERT_FALSE(url.empty());
    auto node = json::parse(plimoNode);
    // Overwrites a serviceUrl given in plimoNode. The extra path and query are there to be
    // transformed: /some/base/path?x=1 has to become /api/queue?x=1 in the request.
    node["serviceUrl"] = url + "/some/base/path?x=1";
    source.UseConfig(std::make_shared<Config>(Serialization::Json::GetPropertyTreeFromJson(
        json{{"CrossPromo.Plimo", node}}.dump())));
    source.Initialize([this](AdUnit unit) -> std::shared_ptr<IAdUnitController> {
      return controllers[unit];
    });
  }
  // Returns as soon as the server has recorded at least this many requests, which can be before
  // the connector has handled the last answer. Tests that need an exact number pump a little
  // longer and then compare the size.
  bool WaitForQueueRequests(std::size_t count) {
    return PumpUntil([&] { return server.Requests("/api/queue").size() >= count; });
  }
};

// Either answer releases the request; it decides just the idfa field, kIdfa when granted and
// DefaultIdfa when denied. Each answer gets a fresh world, so request and log counts start from
// zero.
TEST(PlimoConnector, ConsentUnknownWaitsThenGrantedOrDeniedDecidesTheIdentifier) {
  for (AdConsentStatus answer : {AdConsentStatus::Granted, AdConsentStatus::Denied}) {
    SCOPED_TRACE(static_cast<int>(answer));
    ConnectorWorld world;
    world.server.WriteQueue(kFourUnitQueue);
    world.Start();
    // The absence of a request cannot be waited for, so a fixed time is pumped to give a premature
    // one the chance to show up.
    Pump(std::chrono::milliseconds(300));
    EXPECT_TRUE(world.server.Requests().empty());
    // Another consent type's answer changes nothing.
    world.consent->Answer(AdConsentType::Analytics, AdConsentStatus::Granted);
    Pump(std::chrono::milliseconds(100));
    EXPECT_TRUE(world.server.Requests().empty());
    world.consent->Answer(AdConsentType::AdvertisingIdentifier, answer);
    ASSERT_TRUE(world.WaitForQueueRequests(1));
    const json body = world.server.Requests("/api/queue").at(0).at("body");
    // The comparison covers the whole body, so an added or missing field fails the test. Key order
    // does not matter here, but the order of the ad_units array does.
    const json expected = {{"idfa", answer == AdConsentStatus::Granted ? kIdfa : DefaultIdfa},
                           {"idfv", nullptr},
                           {"app_id", "com.rampline.test"},
                           {"device_region", "DE"},
                           {"device_language", "de"},
                           {"ad_units", {"banner", "video", "interstitial", "rewarded"}}};
    EXPECT_EQ(body, expected);
    EXPECT_EQ(world.server.Requests("/api/queue").at(0).at("contentType"), "application/json");
    // The server records the request before the connector has processed the answer. Waiting for a
    // filled unit makes the log checks below cover the answer's handling too.
    ASSERT_TRUE(PumpUntil([&] { return world.controllers[AdUnit::Interstitial]->IsAvailable(); }));
    // The identifier itself never reaches the log.
    EXPECT_EQ(world.log.Count(kIdfa), 0) << world.log.All();
    EXPECT_EQ(world.log.Count("[plimo] Received idfa from Engine."),
              answer == AdConsentStatus::Granted ? 1 : 0);
  }
}

// Consent is already Denied before Start, so the request goes out without a later Answer call.
TEST(PlimoConnector, AnswerConvertsEnabledUnitsAndWarnsAboutEmptyOnes) {
  ConnectorWorld world;
  world.consent->advertising = AdConsentStatus::Denied;
  world.server.WriteQueue(kFourUnitQueue);
  world.Start();
  // Nothing is pumped after this wait, so the checks that follow need the whole answer, including
  // the rewarded warning, to have been handled by the time the interstitial is available.
  ASSERT_TRUE(PumpUntil([&] { return world.controllers[AdUnit::Interstitial]->IsAvailable(); }));
  EXPECT_TRUE(world.controllers[AdUnit::Banner]->IsAvailable());
  // The answer's "video" list is what fills the EmbeddedSquare unit.
  EXPECT_TRUE(world.controllers[AdUnit::EmbeddedSquare]->IsAvailable());
  EXPECT_FALSE(world.controllers[AdUnit::Rewarded]->IsAvailable());
  EXPECT_EQ(world.log.Count("[plimo] Response for rewarded was successful, but the queue is empty!"), 1);
  auto queue = world.controllers[AdUnit::Banner]->GetQueue("default");
  ASSERT_TRUE(queue);
  EXPECT_EQ(queue->Size(), 1u);
  // The request went to the service address with its path replaced and its query kept.
  EXPECT_EQ(world.log.Count("Querying " + world.server.url() + "/api/queue?x=1 on attempt 1 of 3"), 1)
      << world.log.All();
}

TEST(PlimoConnector, ServerErrorsAndEmptyAnswers) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string queue;
    // Exact number of queue requests, checked again after extra pumping so that a surplus retry is
    // caught.
    std::size_t requests;
    // Delays handed to the retry scheduler, in order. There is one fewer than the attempts when
    // all three fail, since nothing is scheduled after the last.
    std::vector<float> waits;
    // Log fragments with the exact count expected for each; 0 demands that the fragment is absent.
    std::vector<std::pair<std::string, int>> lines;
  };
  // A 503 or a truncated answer is retried, the latter logged with return code 0, while 204, a
  // non-object and malformed JSON end after one request. In the first case "on attempt 1 of 3"
  // counts 2, once for the query line and once for its failure. With "--times 1" the scripted
  // answer is used up by the first request, so the second one gets the queue. A foreign app id is
  // only warned about: the units are still processed, hence the three empty-queue lines without
  // one for interstitials.
  const Case cases[] = {
      {"503 three times",
       {"--queue-answer", "503"},
       kFourUnitQueue,
       3,
       {3.f, 3.f},
       {{"on attempt 1 of 3", 2},
        {"[plimo] Could not fetch data from server on attempt 3 of 3. Http return code: 503. "
         "Waiting 3 seconds to retry.",
         1},
        {"[plimo] Could not fetch data from server", 3},
        {"[plimo] Could not fetch queue data after 3 failed attempts.", 1}}},
      {"503 once, then the queue",
       {"--queue-answer", "503", "--times", "1"},
       kFourUnitQueue,
       2,
       {3.f},
       {{"[plimo] Could not fetch data from server", 1}, {"[plimo] Could not fetch queue data", 0}}},
      {"204", {"--queue-answer", "204"}, kFourUnitQueue, 1, {},
       {{"[plimo] queue request was successful, but no content is available for this app.", 1},
        {"[plimo] Could not", 0}}},
      {"a truncated answer counts as none",
       {"--queue-answer", "truncated", "--times", "1"},
       kFourUnitQueue,
       2,
       {3.f},
       {{"Http return code: 0.", 1}}},
      {"an answer that is not an object", {}, "[1, 2]", 1, {},
       {{"[plimo] Queue response was successful, but the response body is null!", 1}}},
      {"malformed JSON", {}, "{\"app\": ", 1, {},
       {{"[plimo] Exception during communication with server.", 1}}},
      {"another app's queue with only interstitials", {},
       R"({"app": "com.other", "ad_units": {"interstitial": [{"app_id": "x", "assets": {}}]}})", 1, {},
       {{"[plimo] Queue response has a different app id than queried!. Queried: `com.rampline.test` "
         "Got: `com.other`",
         1},
        {"[plimo] Response for banners was successful, but the queue is empty!", 1},
        {"[plimo] Response for embedded squares was successful, but the queue is empty!", 1},
        {"[plimo] Response for rewarded was successful, but the queue is empty!", 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConnectorWorld world(c.args);
    world.consent->advertising = AdConsentStatus::Denied;
    world.server.WriteQueue(c.queue);
    world.Start();
    ASSERT_TRUE(world.WaitForQueueRequests(c.requests));
    // Leaves time for the last answer to be handled and logged, and for an unwanted further
    // request to arrive.
    Pump(std::chrono::milliseconds(300));
    EXPECT_EQ(world.server.Requests("/api/queue").size(), c.requests);
    EXPECT_EQ(world.waits, c.waits);
    for (const auto& [fragment, count] : c.lines) {
      EXPECT_EQ(world.log.Count(fragment), count) << fragment << "\n" << world.log.All();
    }
  }
}

// A unit keeps the first 100 entries of its list (with a warning); an answer over 4 MiB is
// no answer, so no unit gets a waterfall from it.
TEST(PlimoConnector, AnswersAreBoundedInSizeAndEntriesPerUnit) {
  {
    // With 150 entries against the limit of 100, the queue must hold 100 and the warning must name
    // 50 as left out.
    json squares = json::array();
    for (int i = 0; i < 150; ++i) {
      // Ids and files are distinct, so duplicates cannot explain the missing entries.
      const std::string id = "com.v." + std::to_string(i);
      squares.push_back({{"app_id", id}, {"app_name", "V"}, {"click_url", ""},
                         {"impression_url", ""}, {"app_type", "game"},
                         {"assets", {{"video", "{{server}}/creatives/" + id + ".mp4"}}}});
    }
    ConnectorWorld world;
    world.consent->advertising = AdConsentStatus::Denied;
    world.server.WriteQueue(
        json{{"app", "com.rampline.test"}, {"ad_units", {{"video", squares}}}}.dump());
    world.Start();
    ASSERT_TRUE(PumpUntil([&] { return world.controllers[AdUnit::EmbeddedSquare]->IsAvailable(); }));
    auto queue = world.controllers[AdUnit::EmbeddedSquare]->GetQueue("default");
    ASSERT_TRUE(queue);
    EXPECT_EQ(queue->Size(), 100u);
    EXPECT_EQ(world.log.Count("[plimo] Response for embedded squares lists more than 100 entries; "
                              "50 left out."),
              1)
        << world.log.All();
  }
  std::string huge = kFourUnitQueue;
  // Adds 4,194,304 blanks inside the outer object. The JSON stays valid and the original text
  // already takes some bytes, so size alone pushes the answer over the limit.
  huge.insert(huge.size() - 1, std::string(4u << 20, ' '));
  // The consent and metadata sources are global, so the first world had to end with its block
  // before this one installs its own.
  ConnectorWorld world;
  world.consent->advertising = AdConsentStatus::Denied;
  world.server.WriteQueue(huge);
  world.Start();
  // An oversized answer is treated as a failed fetch and uses up all three attempts.
  ASSERT_TRUE(world.WaitForQueueRequests(3));
  // The third 4 MiB answer may still be on its way when the request is seen: wait for its end.
  EXPECT_TRUE(PumpUntil([&] {
    return world.log.Count("[plimo] Could not fetch queue data after 3 failed attempts.") == 1;
  })) << world.log.All();
  Pump(std::chrono::milliseconds(100));
  EXPECT_EQ(world.server.Requests("/api/queue").size(), 3u);
  for (const auto& [unit, controller] : world.controllers) {
    EXPECT_FALSE(controller->IsAvailable()) << static_cast<int>(unit);
  }
}

// Consent is granted so that the real identifier is in the request body and there is something to
// mask.
TEST(PlimoConnector, BadRequestIsNotRetriedAndMasksTheIdentifier) {
  ConnectorWorld world({"--queue-answer", "400"});
  world.consent->advertising = AdConsentStatus::Granted;
  world.Start();
  ASSERT_TRUE(world.WaitForQueueRequests(1));
  ASSERT_TRUE(PumpUntil([&] { return world.log.Count("[plimo] Bad Request.") == 1; }));
  Pump(std::chrono::milliseconds(200));
  EXPECT_EQ(world.server.Requests("/api/queue").size(), 1u);
  EXPECT_TRUE(world.waits.empty());
  // This fragment depends on the field order idfa, idfv, app_id in the logged body. Reordering the
  // fields breaks it even though the JSON comparison in the first test would still pass.
  EXPECT_EQ(world.log.Count("No retry attempts will be made.\nRequest sent:{\"idfa\":\"<idfa>\","
                            "\"idfv\":null,\"app_id\":\"com.rampline.test\""),
            1)
      << world.log.All();
  EXPECT_EQ(world.log.Count("Response received:{\"error\":\"bad request\"}"), 1);
  EXPECT_EQ(world.log.Count(kIdfa), 0);
}

// Without a consent source the connector does not wait for an answer: it warns once and sends the
// real identifier, as if consent were granted.
TEST(PlimoConnector, WithoutConsentServiceWarnsAndAsksForTheIdentifier) {
  ConnectorWorld world({}, /*withConsent=*/false);
  world.server.WriteQueue(kFourUnitQueue);
  world.Start();
  ASSERT_TRUE(world.WaitForQueueRequests(1));
  EXPECT_EQ(world.log.Count("[plimo] Consent Service implementation is not available in project."), 1);
  EXPECT_EQ(world.server.Requests("/api/queue").at(0).at("body").at("idfa"), kIdfa);
}

// Uses the world for its server, consent and log but never calls its Start, so the waterfall
// source stays idle. The callback's bool tells whether the target handled the impression.
TEST(PlimoImpression, DisplayEventOnlyForAdsWithoutTheirOwnAddress) {
  ConnectorWorld world;
  world.consent->advertising = AdConsentStatus::Granted;
  world.server.Start();
  PlimoImpressionTarget target;
  target.UseConfig(std::make_shared<Config>(Serialization::Json::GetPropertyTreeFromJson(
      json{{"CrossPromo.Plimo", {{"serviceUrl", world.server.url() + "/x"}}}}.dump())));
  target.Initialize();
  // The identifier is not guaranteed to be there when Initialize returns, and the first event's
  // body is expected to carry it.
  ASSERT_TRUE(PumpUntil([&] { return target.idfa() == kIdfa; }));

  DisplayedAdInfo info;
  info.placementIdentifier = "default";
  info.creationId = "http://cdn/v.mp4";
  info.promotedAppId = "com.v.one";
  info.promotedAppName = "V";
  info.clickTrackingUrl = "http://track/click";
  info.promotedMediaType = "game";

  // An empty optional means not answered yet, which keeps a missing callback distinct from an
  // answer of false.
  std::vector<std::optional<bool>> answers(3);
  DisplayedAdInfo tracked = info;
  tracked.impressionTrackingUrl = "http://track/imp";
  target.ExecuteImpression(AdUnit::Banner, tracked, [&](bool h) { answers[0] = h; });
  target.ExecuteImpression(AdUnit::EmbeddedSquare, info, [&](bool h) { answers[1] = h; });
  ASSERT_TRUE(PumpUntil([&] { return answers[1].has_value(); }));
  EXPECT_EQ(answers[0], false);
  EXPECT_EQ(answers[1], true);
  auto events = world.server.Requests("/api/event");
  // One event for two impressions shows that the advert with its own tracking address sent
  // nothing.
  ASSERT_EQ(events.size(), 1u);
  const json expected = {{"tracking_idfa", kIdfa}, {"tracking_idfv", nullptr},
                         {"app_id", "com.rampline.test"}, {"event_type", "display"},
                         {"placement_name", "default"}, {"promoted_app_name", "V"},
                         {"promoted_app_id", "com.v.one"}, {"promoted_app_type", "game"},
                         {"url", "http://track/click"}, {"asset", "http://cdn/v.mp4"}};
  EXPECT_EQ(events[0].at("body"), expected);

  // Analytics denied: nothing is sent and the impression is not handled here.
  world.consent->analytics = AdConsentStatus::Denied;
  target.ExecuteImpression(AdUnit::Rewarded, info, [&](bool h) { answers[2] = h; });
  // Nothing is pumped after the call, so the refusal has to arrive before ExecuteImpression
  // returns.
  EXPECT_EQ(answers[2], false);
  // Advertising consent withdrawn: the zero identifier goes out.
  world.consent->analytics = AdConsentStatus::Granted;
  // The status is changed without an Answer call, so the target has to consult the current consent
  // when it builds the event, not the identifier it obtained earlier.
  world.consent->advertising = AdConsentStatus::Denied;
  bool sent = false;
  target.ExecuteImpression(AdUnit::Interstitial, info, [&](bool) { sent = true; });
  ASSERT_TRUE(PumpUntil([&] { return sent; }));
  events = world.server.Requests("/api/event");
  // Two rather than three events also confirms that the rewarded impression refused above was not
  // sent.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1].at("body").at("tracking_idfa"), DefaultIdfa);
  // The info still says "default", but for an interstitial the unit's own name is sent as the
  // placement; the embedded square above kept "default".
  EXPECT_EQ(events[1].at("body").at("placement_name"), "interstitial");
  // What the queue answer left out goes to the server as null, not as empty text.
  DisplayedAdInfo bare = info;
  bare.promotedMediaType.clear();
  bare.clickTrackingUrl.clear();
  sent = false;
  target.ExecuteImpression(AdUnit::EmbeddedSquare, bare, [&](bool) { sent = true; });
  ASSERT_TRUE(PumpUntil([&] { return sent; }));
  events = world.server.Requests("/api/event");
  ASSERT_EQ(events.size(), 3u);
  EXPECT_TRUE(events[2].at("body").at("promoted_app_type").is_null()) << events[2].dump();
  EXPECT_TRUE(events[2].at("body").at("url").is_null()) << events[2].dump();
  EXPECT_EQ(events[2].at("body").at("promoted_app_id"), "com.v.one");
  // The world's destructor knows nothing of this target, so it is stopped by hand while the server
  // and the consent source still exist.
  target.Deinitialize();
}

}  // namespace
}  // namespace Talvane::CrossPromo::Plimo
