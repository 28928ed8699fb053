// The consent service: what it asks at start, how requests pick and show views, how
// answers are applied (one event per changed type, one save), and what failing views,
// unknown classes and bitmask arguments do.
#include <gtest/gtest.h>

#include "consent_world.h"
#include "privacy/ConsentStatusController.h"
#include "privacy/PreferencesConsentStatusData.h"

namespace consenttest {
namespace {

using Talvane::Consent::ConsentStatusDataUtility;

struct Changes {
  explicit Changes(Talvane::Consent::IConsentService& service) : service_(service) {
    token = service.ConsentStatusChanged.Subscribe(
        [this](ConsentType type, ConsentStatus status) { seen.push_back({type, status}); });
  }
  ~Changes() { service_.ConsentStatusChanged.Unsubscribe(token); }
  std::vector<ConsentState> seen;
  Talvane::Consent::IConsentService& service_;
  int token = 0;
};

// First run: the privacy view is shown once with both of its automatic types; both
// become Granted with two events in order and are saved. The next run asks nothing.
TEST(ConsentService, FirstRunAsksTheAutomaticTypesOnceAndTheSecondRunNothing) {
  ViewJournal::Get().mode = ViewJournal::Mode::Hold;
  ConsentWorld world(ConsentNode({{3, 1, true}, {8, 4, true}}));
  auto service = world.service();
  ASSERT_NE(service, nullptr);
  ASSERT_EQ(ViewJournal::Get().shown.size(), 1u);
  const auto& shown = ViewJournal::Get().shown[0];
  EXPECT_EQ(shown.view, "view1");
  const std::vector<ConsentState> asked = {{ConsentType::PrivacyPolicy, ConsentStatus::Unknown},
                                           {ConsentType::Analytics, ConsentStatus::Unknown}};
  EXPECT_EQ(shown.states, asked);
  Changes changes(*service);
  std::vector<ConsentState> answer = {{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                      {ConsentType::Analytics, ConsentStatus::Granted}};
  ViewJournal::Get().held.TrySetResult(ConsentViewResult(answer));
  EXPECT_EQ(changes.seen, answer);
  EXPECT_FALSE(world.engine->prefs().HasUnsavedChanges());  // saved at once
  EXPECT_EQ(world.engine->prefs().GetInt("consent_status_Analytics"), 1);

  ViewJournal::Get().shown.clear();
  world.Restart();
  EXPECT_TRUE(ViewJournal::Get().shown.empty());
  EXPECT_EQ(world.service()->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
}

// The cases that need no dialog, as one table of calls and what they leave.
TEST(ConsentService, MasksUnsupportedTypesAndSetWithoutEvents) {
  ConsentWorld world(ConsentNode({{3, 1, false}}));
  auto service = world.service();
  Changes changes(*service);
  {
    LogLines warnings;
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy | ConsentType::Analytics),
              ConsentStatus::Unknown);
    EXPECT_EQ(service->GetConsentStatus(ConsentType::None), ConsentStatus::Unknown);
    ASSERT_EQ(warnings.lines.size(), 2u);
    EXPECT_EQ(warnings.lines[0],
              "ConsentService GetConsentStatus invalid 'consentType'. GetConsentStatus method does "
              "not support 'consentType' parameter in form of bitmask.");
  }
  {
    LogLines errors(rampline::engine::LogLevel::Error);
    auto task = service->AskForConsentAsync(ConsentType::Profiling | ConsentType::Analytics);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result().Error(), "Unable to ask for consent. Unsupported consent type.");
    EXPECT_TRUE(errors.Has("unable to ask for consent of type 'Profiling'"));
    EXPECT_TRUE(ViewJournal::Get().shown.empty());
  }
  service->SetConsentStatus(ConsentType::PrivacyPolicy | ConsentType::Analytics, ConsentStatus::Denied);
  EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Denied);
  EXPECT_EQ(service->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Denied);
  EXPECT_TRUE(changes.seen.empty());
  EXPECT_TRUE(world.engine->prefs().HasUnsavedChanges());  // set requests no save
  // Answers equal to the stored status change nothing and save nothing.
  world.engine->prefs().Save();
  ViewJournal::Get().mode = ViewJournal::Mode::Deny;
  auto same = service->AskForConsentAsync(ConsentType::PrivacyPolicy);
  ASSERT_TRUE(same.IsCompleted());
  EXPECT_FALSE(same.Result().HasError());
  EXPECT_TRUE(changes.seen.empty());
  EXPECT_FALSE(world.engine->prefs().HasUnsavedChanges());
}

// Views run in priority order (privacy policy before the advertising identifier),
// whatever order the node lists them in; a view of an unknown class is reported and
// its types stay unsupported.
TEST(ConsentService, ViewsInPriorityOrderAndUnknownClassesSkipped) {
  LogLines errors(rampline::engine::LogLevel::Error);
  ConsentWorld world(ConsentNode({{8, 2, false}, {16, 0, false}, {3, 1, false}}));
  auto service = world.service();
  EXPECT_TRUE(errors.Has("ConsentService consent view type 'No.Such.View' not found. Check "
                         "'ConsentConfigNode'."));
  EXPECT_EQ(service->SupportedConsentTypes(),
            ConsentType::PrivacyPolicy | ConsentType::Analytics | ConsentType::AdvertisingIdentifier);
  ASSERT_EQ(service->ConsentViewsInfo().size(), 2u);
  EXPECT_EQ(service->ConsentViewsInfo()[0].typeName, ViewName(1));
  auto task = service->AskForConsentAsync(ConsentType::AdvertisingIdentifier | ConsentType::Analytics);
  ASSERT_TRUE(task.IsCompleted());
  ASSERT_EQ(ViewJournal::Get().shown.size(), 2u);
  EXPECT_EQ(ViewJournal::Get().shown[0].view, "view1");
  EXPECT_EQ(ViewJournal::Get().shown[1].view, "view2");
  EXPECT_EQ(task.Result().ConsentsStates().size(), 3u);  // two of view1's mask, one of view2's
  auto over16 = service->AskForConsentAsync(ConsentType::Over16YearsOld);
  EXPECT_EQ(over16.Result().Error(), "Unable to ask for consent. Unsupported consent type.");
  EXPECT_EQ(Talvane::Consent::ConsentService::Priority(ConsentType::AdvertisingIdentifier | ConsentType::Over16YearsOld), 3);
  EXPECT_EQ(Talvane::Consent::ConsentService::Priority(ConsentType::None), 5);
}

// A view that answers an error, throws, fails its task, or does not support its
// configured types changes no status; the first two reach the caller as they are.
TEST(ConsentService, FailingViewsChangeNothing) {
  struct Case {
    ViewJournal::Mode mode;
    bool faulted;
    const char* error;
  };
  for (const Case& c : {Case{ViewJournal::Mode::Error, false, "user left"},
                        Case{ViewJournal::Mode::Throw, true, ""},
                        Case{ViewJournal::Mode::FaultedTask, true, ""}}) {
    ConsentWorld world(ConsentNode({{3, 1, false}}));
    auto service = world.service();
    Changes changes(*service);
    ViewJournal::Get().mode = c.mode;
    auto task = service->AskForConsentAsync(ConsentType::PrivacyPolicy);
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.IsFaulted(), c.faulted);
    if (!c.faulted) {
      EXPECT_EQ(task.Result().Error(), c.error);
    }
    EXPECT_TRUE(changes.seen.empty());
    EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
  }
  ConsentWorld narrow(ConsentNode({{3, 3, false}}));
  LogLines errors(rampline::engine::LogLevel::Error);
  auto task = narrow.service()->AskForConsentAsync(ConsentType::Analytics);
  EXPECT_EQ(task.Result().Error(), "Configuration error. Invalid consent type for view.");
  EXPECT_TRUE(errors.Has("does not support consent types 'Analytics'"));
  EXPECT_TRUE(ViewJournal::Get().shown.empty());
}

// A throwing view at start is only a log line: nothing terminates, nothing changes.
TEST(ConsentService, AThrowingAutomaticAskIsLogged) {
  ViewJournal::Get().mode = ViewJournal::Mode::Throw;
  LogLines errors(rampline::engine::LogLevel::Error);
  ConsentWorld world(ConsentNode({{3, 1, true}}));
  EXPECT_TRUE(errors.Has("ConsentService AskForConsentAutomatically failed: view crashed"));
  EXPECT_EQ(world.service()->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Unknown);
}

// Without a "consent" node the service logs that it is not set up and asks nothing.
TEST(ConsentService, MissingNodeIsReported) {
  LogLines errors(rampline::engine::LogLevel::Error);
  ConsentWorld world("");
  EXPECT_TRUE(errors.Has("'ConsentConfigNode' is not set up. This is required for ConsentService to work."));
  EXPECT_EQ(world.service()->AskForConsentAsync(ConsentType::PrivacyPolicy).Result().Error(),
            "Unable to ask for consent. Unsupported consent type.");
}

// Statuses live as numbers under "consent_status_<type>"; a number outside 0..2 reads
// as Unknown, and an unknown storage class leaves every status Unknown with an error.
TEST(ConsentStorage, KeysNumbersAndUnknownClass) {
  EXPECT_EQ(ConsentStatusDataUtility::GetConsentStatusPrefKey(ConsentType::Analytics),
            "consent_status_Analytics");
  EXPECT_EQ(ConsentStatusDataUtility::GetConsentStatusPrefKey(ConsentType::AdvertisingIdentifier),
            "consent_status_AdvertisingIdentifier");
  auto prefs = rampline::engine::MakeMemoryPreferenceStore();
  Talvane::Consent::PreferencesConsentStatusData data(prefs.get());
  for (const auto& [stored, read] : std::vector<std::pair<int, ConsentStatus>>{
           {0, ConsentStatus::Unknown}, {1, ConsentStatus::Granted}, {2, ConsentStatus::Denied},
           {3, ConsentStatus::Unknown}, {-1, ConsentStatus::Unknown}}) {
    prefs->SetInt("consent_status_Profiling", stored);
    EXPECT_EQ(data.GetConsentStatus(ConsentType::Profiling), read) << stored;
  }
  LogLines errors(rampline::engine::LogLevel::Error);
  Talvane::Consent::ConsentStatusController controller("No.Such.Storage");
  EXPECT_TRUE(errors.Has("ConsentStatusController could not create instance of 'No.Such.Storage'. "
                         "Consent statuses won't be saved. Check 'ConsentConfigNode'"));
  controller.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
  EXPECT_EQ(controller.GetConsentStatus(ConsentType::Analytics), ConsentStatus::Unknown);
}

}  // namespace
}  // namespace consenttest

namespace consenttest {
namespace {

// The management view is shown every type's state and its answers are applied; without
// one configured the request is an error.
TEST(ConsentService, ManagementViewShowsEveryTypeOrIsNotConfigured) {
  {
    ConsentWorld world(ConsentNode({{3, 1, false}}));
    auto task = world.service()->OpenConsentManagementAsync();
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result().Error(), "Configuration consent view is not configured.");
  }
  std::string node = ConsentNode({{3, 1, false}});
  node.insert(node.size() - 1, R"(, "consentManagementViewTypeName": ")" + ViewName(1) + "\"");
  ConsentWorld world(node);
  ViewJournal::Get().mode = ViewJournal::Mode::Deny;
  Changes changes(*world.service());
  auto task = world.service()->OpenConsentManagementAsync();
  ASSERT_TRUE(task.IsCompleted());
  ASSERT_EQ(ViewJournal::Get().shown.size(), 1u);
  EXPECT_EQ(ViewJournal::Get().shown[0].states.size(), 5u);
  EXPECT_EQ(world.service()->GetConsentStatus(ConsentType::Profiling), ConsentStatus::Denied);
  // The advertising identifier follows the device, whatever the view answered.
  for (const ConsentState& change : changes.seen) {
    EXPECT_NE(change.consentType, ConsentType::AdvertisingIdentifier);
  }
}

// A management answer the platform refuses (the advertising identifier, which follows the
// device) changes nothing and raises no event; the answers it takes raise one each.
TEST(ConsentService, ARefusedManagementAnswerRaisesNoEvent) {
  for (auto mode : {ViewJournal::Mode::Grant, ViewJournal::Mode::Deny}) {
    std::string node = ConsentNode({{3, 1, false}});
    node.insert(node.size() - 1, R"(, "consentManagementViewTypeName": ")" + ViewName(1) + "\"");
    ConsentWorld world(node);
    const ConsentStatus device = world.service()->GetConsentStatus(ConsentType::AdvertisingIdentifier);
    ViewJournal::Get().mode = mode;
    Changes changes(*world.service());
    ASSERT_TRUE(world.service()->OpenConsentManagementAsync().IsCompleted());
    EXPECT_EQ(world.service()->GetConsentStatus(ConsentType::AdvertisingIdentifier), device);
    for (const ConsentState& change : changes.seen) {
      EXPECT_NE(change.consentType, ConsentType::AdvertisingIdentifier) << static_cast<int>(mode);
      EXPECT_EQ(world.service()->GetConsentStatus(change.consentType), change.consentStatus);
    }
    EXPECT_EQ(changes.seen.size(), 4u) << "one event per other type";
  }
}

// A stopped service keeps answering what is stored: a Granted stays Granted.
TEST(ConsentService, AStoppedServiceStillReadsTheStoredStatuses) {
  ConsentWorld world(ConsentNode({{3, 1, true}}));
  auto service = world.service();
  ASSERT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
  world.Stop();
  EXPECT_EQ(service->GetConsentStatus(ConsentType::PrivacyPolicy), ConsentStatus::Granted);
  EXPECT_EQ(service->GetConsentStatus(ConsentType::Analytics), ConsentStatus::Granted);
  world.Start();
}

}  // namespace
}  // namespace consenttest
