// The advertising-identifier consent follows the device: tracking on is Granted,
// limited or no identifier is Denied, a change between runs gives one event, the
// application cannot set it, one request is pending at a time and only its first
// answer counts.
#include <gtest/gtest.h>

#include "consent_world.h"
#include "platform/AdvertisingIdentifier.h"
#include "privacy/PlatformAdvertisingIdentifierStatusData.h"

namespace consenttest {
namespace {

using rampline::platform::AdvertisingIdentifier;
using rampline::platform::AdvertisingIdInfo;
using Talvane::Consent::PlatformAdvertisingIdentifierStatusData;

struct Events {
  explicit Events(PlatformAdvertisingIdentifierStatusData& data) {
    data.ConsentStatusChanged.Subscribe([this](ConsentStatus s) { seen.push_back(s); });
  }
  std::vector<ConsentStatus> seen;
};

TEST(AdvertisingIdentifierStatus, FollowsTheDeviceAndChangesBetweenRuns) {
  struct Case {
    const char* name;
    const char* tracking;  // the device now
    int stored;            // the status kept from the last run; -1 for none
    ConsentStatus status;
    std::size_t events;
  };
  for (const Case& c : {Case{"on", "on", -1, ConsentStatus::Granted, 1},
                        Case{"limited", "limited", -1, ConsentStatus::Denied, 1},
                        Case{"unavailable", "none", -1, ConsentStatus::Denied, 1},
                        Case{"allowed, then limited", "limited", 1, ConsentStatus::Denied, 1},
                        Case{"limited as before", "limited", 2, ConsentStatus::Denied, 0}}) {
    // No consent node: only the source made here asks the platform.
    ConsentWorld world("", "", {{"advertisingIdentifier", {{"tracking", c.tracking}, {"delaySeconds", 0.05}}}});
    if (c.stored >= 0) world.engine->prefs().SetInt("consent_status_AdvertisingIdentifier", c.stored);
    PlatformAdvertisingIdentifierStatusData data;
    Events events(data);
    auto ready = data.WaitForInitialization();
    world.Frames(10);
    EXPECT_TRUE(ready.IsCompleted()) << c.name;
    EXPECT_EQ(data.GetConsentStatus(), c.status) << c.name;
    EXPECT_EQ(events.seen.size(), c.events) << c.name;
    if (c.events && !events.seen.empty()) {
      EXPECT_EQ(events.seen[0], c.status) << c.name;
    }
    EXPECT_EQ(world.engine->prefs().GetInt("consent_status_AdvertisingIdentifier"),
              static_cast<int>(c.status))
        << c.name;
  }
}

TEST(AdvertisingIdentifierStatus, RefusesSetsOneRequestAtATimeFirstAnswerCounts) {
  ConsentWorld world("");
  std::vector<AdvertisingIdentifier::Answer> asked;
  AdvertisingIdentifier::SetSource([&asked](AdvertisingIdentifier::Answer a) { asked.push_back(std::move(a)); });
  {
    PlatformAdvertisingIdentifierStatusData data;
    Events events(data);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(data.GetConsentStatus(), ConsentStatus::Unknown);  // pending: no second request
    EXPECT_EQ(asked.size(), 1u);
    LogLines warnings;
    data.SetConsentStatus(ConsentStatus::Granted);
    EXPECT_TRUE(warnings.Has("You can't set advertising identifier consent status. This action will have no effect!"));
    asked[0](AdvertisingIdInfo{"id", true});
    asked[0](AdvertisingIdInfo{"id", false});  // late: ignored
    world.Frames(2);
    EXPECT_EQ(data.GetConsentStatus(), ConsentStatus::Granted);
    EXPECT_EQ(events.seen, std::vector<ConsentStatus>{ConsentStatus::Granted});
    EXPECT_FALSE(data.HasPendingRequest());
  }
  AdvertisingIdentifier::SetSource({});
}

// Through the service: the platform's answer is known before the automatic request is
// formed, so only the privacy types are asked, and the change reaches subscribers.
TEST(AdvertisingIdentifierStatus, KnownBeforeTheAutomaticRequest) {
  ViewJournal::Get().mode = ViewJournal::Mode::Hold;
  ConsentWorld world(ConsentNode({{3, 1, true}, {8, 4, true}}), "",
                     {{"advertisingIdentifier", {{"tracking", "on"}, {"delaySeconds", 0.05}}}});
  EXPECT_TRUE(ViewJournal::Get().shown.empty());  // waiting for the platform
  world.Frames(10);
  ASSERT_EQ(ViewJournal::Get().shown.size(), 1u);
  EXPECT_EQ(ViewJournal::Get().shown[0].states.size(), 2u);
  EXPECT_EQ(world.service()->GetConsentStatus(ConsentType::AdvertisingIdentifier), ConsentStatus::Granted);
}

}  // namespace
}  // namespace consenttest
