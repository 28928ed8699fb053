// The privacy-policy popup through its stand-in: closing grants every shown type, a
// second display is refused while the first is open, texts come from localization or
// the fallbacks (with the error line), the eight arguments go in order, and links open
// only as http(s) addresses. Plus the address look-up, the device locale, a failing save
// and a storage class that cannot work in this build.
#include <gtest/gtest.h>

#include <fstream>

#include "consent_world.h"
#include "engine/ui/Button.h"
#include "platform/DeviceLocale.h"
#include "platform/PrivacyPopupStandin.h"
#include "platform/StandinSettings.h"
#include "platform/UrlOpener.h"
#include "privacy/ConsentStatusController.h"
#include "privacy/PreferencesConsentStatusData.h"
#include "privacy/PrivacyPolicyView.h"
#include "privacy/SystemLocaleProvider.h"

namespace consenttest {
namespace {

using Talvane::Consent::ApplicationMetadataConfigNode;
using Talvane::Consent::ApplicationMetadataService;
using Talvane::Consent::PrivacyPolicyView;
using Talvane::Consent::SystemLocaleProvider;

// Both constants are bare `"name": {...}` members without outer braces, because ConsentWorld
// splices its second argument into the config document after a comma. Joining several needs ", "
// between them, and a trailing comma would break the JSON.
constexpr const char* kPopupNode = R"("core.default_pp_screen": {"pauseGameWhenDisplayingPopup": false})";
constexpr const char* kMetadata =
    R"("core_applicationMetadata": {"privacyPolicyUrl": "https://x.example/pp", "termsOfServiceUrl": "https://x.example/tos"})";

std::vector<nlohmann::json> PopupRecords(const ConsentWorld& world) {
  std::vector<nlohmann::json> out;
  rampline::platform::StandinSettings::FlushRecords();
  std::ifstream in(world.dir.Path() + "/standins/privacyPopup.jsonl");
  for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
  return out;
}

// Gives false when the path finds no object, when the object has no Button, or when the button
// itself reports that the press did not take, so a test fails on its expectation and not on a null
// pointer.
bool Press(ConsentWorld& world, const char* path) {
  auto* object = world.engine->FindByPath(path);
  if (!object) return false;
  auto* button = object->GetComponent<rampline::engine::ui::Button>();
  return button && button->Press();
}

TEST(PrivacyPolicyPopup, ClosingGrantsEveryTypeAndASecondDisplayIsRefused) {
  // Subscribed before the world is made, so error lines logged while the framework starts are
  // caught as well as those from Show.
  LogLines errors(rampline::engine::LogLevel::Error);
  // The empty first argument leaves out the "consent" node, since the test drives the view
  // directly. With acceptAfterSeconds at -1 the popup stays open over the frames run here until
  // the Accept button is pressed.
  ConsentWorld world("", std::string(kPopupNode) + ", " + kMetadata,
                     {{"privacyPopup", {{"acceptAfterSeconds", -1}}}});
  PrivacyPolicyView first;
  auto shown = first.Show({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown},
                           {ConsentType::Analytics, ConsentStatus::Denied}});
  EXPECT_TRUE(PrivacyPolicyView::IsOpen());
  PrivacyPolicyView second;  // another request's instance
  // The refusal comes back as an already completed task carrying an error, so no frame has to run.
  // The open state is shared by all instances, which is why a fresh object is refused too, and the
  // first display's task stays pending.
  auto refused = second.Show({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown}});
  ASSERT_TRUE(refused.IsCompleted());
  EXPECT_EQ(refused.Result().Error(), "Can't show multiple consent screens at once");
  EXPECT_FALSE(shown.IsCompleted());
  // No localization service: the fallback texts, and the node asked for localization.
  EXPECT_TRUE(errors.Has("There is no Localization module in the project. Check your Privacy "
                         "Policy View Config Node."));
  std::vector<nlohmann::json> records = PopupRecords(world);
  // Show was called twice, yet there are two records in total: the configure call and the one
  // display with its arguments. The refused display left nothing behind.
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0]["call"], "ConfigureTosAndPrivacyPolicyPopup");
  EXPECT_EQ(records[0]["pause"], false);
  // All eight are plain strings, so a swapped pair would still compile; only this comparison
  // catches it. Terms of service come before the privacy policy both in the labels and in the
  // addresses.
  const std::vector<std::string> arguments = {
      "Important Notice", "I confirm I have read and accept the Privacy Policy and Terms of Service.",
      "Terms of Service", "Privacy Policy", "Accept & Continue", "https://x.example/tos",
      "https://x.example/pp", "You need to accept the privacy policy first."};
  EXPECT_EQ(records[1]["arguments"].get<std::vector<std::string>>(), arguments);

  // The key is held down across one frame so that the frame sees it, then released. Going back
  // does not close the popup: it shows the cancel message and leaves the task pending.
  world.engine->input().InjectKey("escape", true);
  world.Frames(1);
  world.engine->input().InjectKey("escape", false);
  ASSERT_NE(world.engine->FindByPath("PrivacyPopup/CancelMessage"), nullptr);
  EXPECT_TRUE(world.engine->FindByPath("PrivacyPopup/CancelMessage")->activeSelf());
  EXPECT_FALSE(shown.IsCompleted());
  ASSERT_TRUE(Press(world, "PrivacyPopup/Panel/Accept"));
  world.Frames(2);
  ASSERT_TRUE(shown.IsCompleted());
  // Analytics went in as Denied and comes out as Granted, so accepting overrides an earlier answer
  // and does not merely fill in unknown ones.
  const std::vector<ConsentState> granted = {{ConsentType::PrivacyPolicy, ConsentStatus::Granted},
                                             {ConsentType::Analytics, ConsentStatus::Granted}};
  EXPECT_EQ(shown.Result().ConsentsStates(), granted);
  EXPECT_FALSE(PrivacyPolicyView::IsOpen());
  EXPECT_EQ(world.engine->FindObject("core_default_pp_tos_view"), nullptr);
}

// Links open through the platform's opener only when they are http(s) addresses; a
// remote patch could have put anything there.
TEST(PrivacyPolicyPopup, LinksOpenOnlyAsWebAddresses) {
  // The opener is handed over to the platform, so it writes into a vector the test owns. That
  // vector must outlive the time the opener is installed.
  struct Opener final : rampline::platform::IUrlOpener {
    explicit Opener(std::vector<std::string>& opened) : opened_(opened) {}
    bool OpenUrl(const std::string& url) override {
      opened_.push_back(url);
      return true;
    }
    std::vector<std::string>& opened_;
  };
  std::vector<std::string> opened;
  auto previous = rampline::platform::SetUrlOpener(std::make_unique<Opener>(opened));
  ConsentWorld world(
      "", std::string(kPopupNode) +
              R"x(, "core_applicationMetadata": {"privacyPolicyUrl": "javascript:alert(1)", "termsOfServiceUrl": "https://x.example/tos"})x",
      {{"privacyPopup", {{"acceptAfterSeconds", -1}}}});
  PrivacyPolicyView view;
  auto shown = view.Show({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown}});
  // Made after Show, so nothing logged while the popup opened is counted. The default minimum is
  // Warning, and the single line expected below belongs to the refused link.
  LogLines warnings;
  // Press succeeds for the refused link as well, because the button works and the address is
  // judged behind it. Two presses therefore give one opened address and one warning.
  EXPECT_TRUE(Press(world, "PrivacyPopup/Panel/PrivacyPolicy"));
  EXPECT_TRUE(Press(world, "PrivacyPopup/Panel/TermsOfService"));
  EXPECT_EQ(opened, std::vector<std::string>{"https://x.example/tos"});
  EXPECT_EQ(warnings.lines.size(), 1u);
  // Puts the earlier opener back while `opened` still exists; otherwise later code could write
  // through a dangling reference. The checks above are EXPECTs, so a failed one does not skip this
  // step.
  rampline::platform::SetUrlOpener(std::move(previous));
}

TEST(ApplicationMetadata, AddressForTheDeviceLanguage) {
  ApplicationMetadataConfigNode node;
  node.privacyPolicyUrl = "https://x.example/pp";
  node.termsOfServiceUrl = "https://x.example/tos";
  // Without any localized entries the general address is used, whatever the language.
  EXPECT_EQ(ApplicationMetadataService::PrivacyPolicyUrlFor(node, "de"), "https://x.example/pp");
  // The entry is spelled "DE" on purpose: the rows below ask for both "de" and "DE" and expect the
  // same addresses, so matching ignores case. "pt" has no entry and "" names no language, and both
  // fall back to the general addresses.
  node.localizedUrls = {{"DE", "https://x.example/de/pp", "https://x.example/de/tos"},
                        {"ar", "https://x.example/ar/pp", "https://x.example/ar/tos"}};
  struct Case {
    const char* language;
    const char* privacy;
    const char* terms;
  };
  for (const Case& c : {Case{"de", "https://x.example/de/pp", "https://x.example/de/tos"},
                        Case{"DE", "https://x.example/de/pp", "https://x.example/de/tos"},
                        Case{"ar", "https://x.example/ar/pp", "https://x.example/ar/tos"},
                        Case{"pt", "https://x.example/pp", "https://x.example/tos"},
                        Case{"", "https://x.example/pp", "https://x.example/tos"}}) {
    EXPECT_EQ(ApplicationMetadataService::PrivacyPolicyUrlFor(node, c.language), c.privacy) << c.language;
    EXPECT_EQ(ApplicationMetadataService::TermsOfServiceUrlFor(node, c.language), c.terms) << c.language;
  }
  // A stored former attribution endpoint moves to the current one.
  node.advertisingAttributionReportEndpoint = ApplicationMetadataConfigNode::kFormerAttributionReportEndpoint;
  node.Validate();
  EXPECT_EQ(node.advertisingAttributionReportEndpoint, ApplicationMetadataConfigNode::kAttributionReportEndpoint);
}

TEST(SystemLocale, CultureAndRegionWithTheirFallbacks) {
  // Clears any locale left by an earlier test, so the next check really sees the state before
  // Initialize.
  SystemLocaleProvider::Reset();
  EXPECT_TRUE(SystemLocaleProvider::CultureInfo().IsInvariant());  // before Initialize
  struct Case {
    const char* locale;
    const char* culture;
    const char* region;  // empty: the runtime's own region
  };
  // In "de_DE.UTF-8" the encoding is dropped and the underscore becomes a hyphen, giving "de-DE"
  // and region "DE". In "fr_QQ" the region is not accepted, so the culture shrinks to "fr" and the
  // region comes from the runtime.
  for (const Case& c : {Case{"de_DE.UTF-8", "de-DE", "DE"}, Case{"pt-BR", "pt-BR", "BR"},
                        Case{"fr_QQ", "fr", ""}}) {
    rampline::platform::StandinOptions options;
    // The setting must be in place before Initialize, which picks up the locale for this row.
    rampline::platform::StandinSettings::Set(options, {{"device", {{"locale", c.locale}}}});
    SystemLocaleProvider::Initialize();
    EXPECT_EQ(SystemLocaleProvider::CultureInfo().Name(), c.culture) << c.locale;
    if (*c.region) {
      EXPECT_EQ(SystemLocaleProvider::RegionInfo(), c.region) << c.locale;
    } else {
      // The runtime's own region differs between machines, so the test can only say that the
      // rejected code was not passed through.
      EXPECT_NE(SystemLocaleProvider::RegionInfo(), "QQ") << c.locale;
    }
  }
  EXPECT_FALSE(rampline::platform::ParseLocale("C"));
  EXPECT_FALSE(rampline::platform::ParseLocale("POSIX.UTF-8"));
  // Removes the last row's locale from the shared settings and the provider, so it does not leak
  // into later tests.
  rampline::platform::StandinSettings::Set({}, nlohmann::json::object());
  SystemLocaleProvider::Reset();
}

// A store whose save does not reach the disk.
class FailingStore final : public rampline::engine::PreferenceStore {
 public:
  int GetInt(std::string_view k, int d) const override { return inner_->GetInt(k, d); }
  float GetFloat(std::string_view k, float d) const override { return inner_->GetFloat(k, d); }
  std::string GetString(std::string_view k, std::string_view d) const override { return inner_->GetString(k, d); }
  void SetInt(std::string_view k, int v) override { inner_->SetInt(k, v); }
  void SetFloat(std::string_view k, float v) override { inner_->SetFloat(k, v); }
  void SetString(std::string_view k, std::string_view v) override { inner_->SetString(k, v); }
  bool HasKey(std::string_view k) const override { return inner_->HasKey(k); }
  void DeleteKey(std::string_view k) override { inner_->DeleteKey(k); }
  void DeleteAll() override { inner_->DeleteAll(); }
  // Save returns nothing, so the interface can show a failure only through HasUnsavedChanges.
  // Because inner_ is never saved, that flag stays true after a write.
  void Save() override {}
  bool HasUnsavedChanges() const override { return inner_->HasUnsavedChanges(); }
  std::vector<rampline::engine::PrefEntry> Entries() const override { return inner_->Entries(); }

 private:
  std::unique_ptr<rampline::engine::PreferenceStore> inner_ = rampline::engine::MakeMemoryPreferenceStore();
};

// The save writes the store and reports what happened; a storage that needs the data
// service fails to be made with its reason.
TEST(ConsentStorage, SaveReportsTheStoreAndTheDataServiceClassFails) {
  // The storage is given a raw pointer and the test keeps ownership, so each store is declared
  // before the storage that uses it and is destroyed after it.
  auto good = rampline::engine::MakeMemoryPreferenceStore();
  Talvane::Consent::PreferencesConsentStatusData saved(good.get());
  saved.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
  // Setting a status changes the store at once but does not save it; the flag clears only after
  // SaveConsentStatuses.
  EXPECT_TRUE(good->HasUnsavedChanges());
  EXPECT_TRUE(saved.SaveConsentStatuses().Result());
  EXPECT_FALSE(good->HasUnsavedChanges());
  FailingStore failing;
  Talvane::Consent::PreferencesConsentStatusData unsaved(&failing);
  unsaved.SetConsentStatus(ConsentType::Analytics, ConsentStatus::Granted);
  // Subscribed just before the failing save, so the count of one covers that save alone. It stays
  // subscribed for the controller's errors checked further down.
  LogLines errors(rampline::engine::LogLevel::Error);
  EXPECT_FALSE(unsaved.SaveConsentStatuses().Result());
  EXPECT_EQ(errors.lines.size(), 1u);

  // No ConsentWorld is made here, so the types have to be registered by hand before the controller
  // looks up a class by its name.
  Talvane::Consent::RegisterPrivacyTypes();
  // Statuses in the framework data service: this build has none, so the class is refused.
  Talvane::Consent::ConsentStatusController controller("Talvane.Consent.DataServiceConsentStatusData");
  EXPECT_TRUE(errors.Has(Talvane::Consent::ConsentStatusController::kNoDataService));
  EXPECT_TRUE(errors.Has("could not create instance of 'Talvane.Consent.DataServiceConsentStatusData'"));
  // The constructor does not throw when its storage cannot be made; callers get a controller
  // without storage and have to ask HasStorage.
  EXPECT_FALSE(controller.HasStorage());
}

}  // namespace
}  // namespace consenttest

namespace consenttest {
namespace {

// A component that counts the pause notices it gets.
class PauseCounter : public rampline::engine::Component {
 public:
  void OnApplicationPause(bool paused) override { notices.push_back(paused); }
  std::vector<bool> notices;
};

// With the node's pause switch the game is told it is paused while the popup is open,
// and told it is back once accepted; headless runs accept after the set delay.
TEST(PrivacyPolicyPopup, PausesTheGameWhileOpenAndAcceptsHeadlessAfterTheDelay) {
  ConsentWorld world("", R"("core.default_pp_screen": {"pauseGameWhenDisplayingPopup": true})",
                     {{"privacyPopup", {{"acceptAfterSeconds", 0.5}}}});
  auto* counter = world.engine->CreateObject("Game")->AddComponent<PauseCounter>();
  world.Frames(1);
  PrivacyPolicyView view;
  auto shown = view.Show({{ConsentType::PrivacyPolicy, ConsentStatus::Unknown}});
  // The pause notice arrives within Show itself, before another frame runs.
  EXPECT_EQ(counter->notices, std::vector<bool>{true});
  // Frames are 1/60 s, so 20 of them make about 0.33 s, short of the 0.5 s delay. The next 20
  // bring it to about 0.67 s, past it.
  world.Frames(20);
  EXPECT_FALSE(shown.IsCompleted());
  world.Frames(20);
  ASSERT_TRUE(shown.IsCompleted());
  // Exactly one pause and one return are expected, with no repeats. The extra parentheses keep the
  // macro from splitting its argument at the comma inside the braces.
  EXPECT_EQ(counter->notices, (std::vector<bool>{true, false}));
}

}  // namespace
}  // namespace consenttest

namespace consenttest {
namespace {

// A status saved through the storage is there when the store is opened again.
TEST(ConsentStorage, StatusSurvivesAReopenedStore) {
  // Declared first so that it is destroyed last, after the store that has its file open.
  TempDirectory dir;
  const std::string file = dir.File("prefs.sqlite");
  {
    // The inner scope destroys the storage and then the store, so the second half can only get the
    // status from the file.
    auto store = rampline::engine::OpenSqlitePreferenceStore(file);
    Talvane::Consent::PreferencesConsentStatusData data(store.get());
    data.SetConsentStatus(ConsentType::Over16YearsOld, ConsentStatus::Denied);
    EXPECT_TRUE(data.SaveConsentStatuses().Result());
  }
  auto store = rampline::engine::OpenSqlitePreferenceStore(file);
  Talvane::Consent::PreferencesConsentStatusData data(store.get());
  EXPECT_EQ(data.GetConsentStatus(ConsentType::Over16YearsOld), ConsentStatus::Denied);
  // Pins the stored form: the key is "consent_status_" plus the type's name, and Denied is kept as
  // 2. Changing either would make answers already saved on devices unreadable.
  EXPECT_EQ(store->GetInt("consent_status_Over16YearsOld"), 2);
}

}  // namespace
}  // namespace consenttest
