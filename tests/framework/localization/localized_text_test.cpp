// Localized texts: keys and raw strings with parameters, batch edits, the fallback on a
// placeholder mismatch, and the text components that follow language changes.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "framework/localization/BiDi.h"
#include "framework/localization/LocalizedTextComponent.h"
#include "localization_test_support.h"

namespace Talvane::Localization {
namespace {

using testing::LogCapture;
using testing::StartService;

// The translation tables are keyed by the lower-case language name. The Arabic table holds "level"
// only, so a test that switches to Arabic has no other translation to use.
constexpr const char* kNode = R"({
  "languages": [{"name": "English"}, {"name": "German"}, {"name": "Arabic", "rightToLeft": true}],
  "languageTranslationsCollection": {
    "english": {"level": "LEVEL {0}", "reward": "{0} for {1}", "cash": "CASH", "two": "{0}{1}"},
    "german": {"level": "STUFE {0}", "reward": "{0} für {1}", "cash": "GELD", "two": "{0}{1}"},
    "arabic": {"level": "المستوى {0}"}
  }
})";

// The service is installed globally, because the texts under test are not handed one. TearDown
// installs null so that a later test does not find this test's service.
struct WithService : ::testing::Test {
  void SetUp() override {
    service = StartService(kNode);
    InstallLocalizationService(service);
  }
  void TearDown() override { InstallLocalizationService(nullptr); }
  std::shared_ptr<LocalizationService> service;
};

using LocalizedTextValue = WithService;

TEST_F(LocalizedTextValue, KeysRawStringsAndParameters) {
  // A Raw entry goes into the placeholder as it stands, while a Key entry is looked up in the
  // active language first. That is why "cash" shows up as "CASH" in the reward below.
  LocalizedText level("level", {LocalizedEntry::Raw("7")});
  EXPECT_EQ(level.Value(), "LEVEL 7");
  LocalizedText reward("reward", {LocalizedEntry::Raw("50"), LocalizedEntry::Key("cash")});
  EXPECT_EQ(reward.Value(), "50 for CASH");
  // Passing false makes the string itself the format instead of a key. Its parameter can still be
  // a key, so "{0}!" with "cash" gives "CASH!".
  LocalizedText raw("{0}!", false);
  raw.SetLocalizedStringParameter(0, "cash");
  EXPECT_EQ(raw.Value(), "CASH!");
  LocalizedText missing("nope");
  EXPECT_EQ(missing.Value(), "nope");

  // The game sets a parameter's raw string and marks the text dirty.
  level.localizedTextParams[0].rawString = "8";
  // Value() keeps its last result, and writing the field directly bypasses the setters. Without
  // this call the text would still read "LEVEL 7".
  level.MarkDirty();
  EXPECT_EQ(level.Value(), "LEVEL 8");
  service->SetActiveLanguage(std::string_view("German"));
  EXPECT_EQ(level.Value(), "LEVEL 8");  // not told: nothing observes it
  level.MarkDirty();
  EXPECT_EQ(level.Value(), "STUFE 8");
  EXPECT_EQ(reward.Parameters(), (std::vector<std::string>{"50", "GELD"}));  // read now
}

TEST_F(LocalizedTextValue, ParametersPadAndNegativeIndexIsMisuse) {
  LocalizedText text("two");
  text.SetRawStringParameter(0, "first");
  // Index 2 is past the end of a list with one entry, so the list grows to three and the skipped
  // index 1 is filled with an empty string.
  text.SetRawStringParameter(2, "third");
  EXPECT_EQ(text.Parameters(), (std::vector<std::string>{"first", "", "third"}));
  Exceptions::SetThrowExceptions(true);
  EXPECT_THROW(text.SetRawStringParameter(-1, "x"), ArgumentOutOfRangeException);
  // The rejected index must leave the list as it was.
  EXPECT_EQ(text.localizedTextParams.size(), 3u);
}

TEST_F(LocalizedTextValue, PlaceholderMismatchFallsBackToTheTranslation) {
  // The capture has to exist before Value() runs, since the message is logged while the text is
  // being computed.
  LogCapture log;
  LocalizedText text("reward", {LocalizedEntry::Raw("50")});
  // With one parameter for two placeholders nothing is substituted at all: the result is the bare
  // translation, not "50 for {1}".
  EXPECT_EQ(text.Value(), "{0} for {1}");
  EXPECT_EQ(
      log.Count(
          "Incorrect parameters count (1) in LocalizedText using localized string key \"reward\""),
      1);
}

// Batches nest. The inner EndBatchEdit leaves the outer batch open, so ValueUpdated stays silent
// until the second one. BecameDirty is not held back: the three setter calls raise it three times.
// The single recomputation sees the final state, key "reward" with "2" and "3", and never the
// halfway state of a new key with one parameter.
TEST_F(LocalizedTextValue, BatchEditRecomputesOnceAtTheLastEnd) {
  LocalizedText text("level", {LocalizedEntry::Raw("1")});
  int updates = 0, dirty = 0;
  text.ValueUpdated.Subscribe([&updates](const std::string&) { ++updates; });
  text.BecameDirty.Subscribe([&dirty] { ++dirty; });
  text.BeginBatchEdit();
  text.BeginBatchEdit();
  text.SetRawStringParameter(0, "2");
  text.SetLocalizedStringKey("reward");
  text.SetRawStringParameter(1, "3");
  text.EndBatchEdit();
  EXPECT_EQ(updates, 0);
  text.EndBatchEdit();
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(dirty, 3);
  EXPECT_EQ(text.Value(), "2 for 3");
  // Outside a batch a single setter recomputes at once, which takes the count from 1 to 2.
  text.SetRawString("plain");
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(text.ToString(), "plain");
}

TEST(LocalizedTextWithoutService, ShowsTheKey) {
  // This test does not use the fixture, so it clears the service itself and does not depend on
  // which tests ran before. With no service the key is shown and the parameter is left out.
  InstallLocalizationService(nullptr);
  LocalizedText text("level", {LocalizedEntry::Raw("3")});
  EXPECT_EQ(text.Value(), "level");
}

// A text component follows language changes from creation until it is destroyed.
TEST_F(LocalizedTextValue, ComponentsFollowTheLanguage) {
  rampline::engine::EngineConfig config;
  config.contentRoot = RAMPLINE_CONTENT_DIR;
  rampline::engine::Engine engine(std::move(config));
  // Later counts are compared with this baseline, so observers that were already registered do not
  // matter.
  const size_t observersBefore = service->ObserverCount();

  auto* object = engine.CreateObject("LevelLabel");
  auto* element = object->AddComponent<rampline::engine::ui::Text>();
  // This component writes its value into the Text on the same object, which is why the test reads
  // element->text rather than the localized text.
  auto* localized = object->AddComponent<LocalizedTextMeshProUgui>();
  localized->localizedText.SetLocalizedStringKey("level");
  localized->localizedText.SetRawStringParameter(0, "4");
  EXPECT_EQ(element->text, "LEVEL 4");
  EXPECT_TRUE(localized->RegisteredInLocalizationService());

  auto* setterObject = engine.CreateObject("Setter");
  auto* setter = setterObject->AddComponent<LocalizedTextSetter>();
  std::vector<std::string> seen;
  // The setter component has no UI text of its own here and reports through textChanged. Only the
  // last value seen is checked later, so the number of updates is left open.
  setter->textChanged.Subscribe([&seen](const std::string& v) { seen.push_back(v); });
  setter->localizedText.SetLocalizedStringKey("cash");

  service->SetActiveLanguage(std::string_view("German"));
  EXPECT_EQ(element->text, "STUFE 4");
  EXPECT_EQ(seen.back(), "GELD");
  // One observer for each of the two components.
  EXPECT_EQ(service->ObserverCount(), observersBefore + 2);

  // Right-to-left text reaches the UI text in display order.
  service->SetActiveLanguage(std::string_view("Arabic"));
  // Value() stays in logical order, and the reordering is applied only on the way to the UI text.
  EXPECT_EQ(localized->localizedText.Value(), "المستوى 4");
  EXPECT_EQ(element->text, BiDi::ApplyBiDi("المستوى 4"));
  // The right-to-left mark takes three bytes in UTF-8, so byte 3 is the first one after it.
  EXPECT_EQ(element->text.substr(3, 2), "4 ");  // after the mark: the number, leftmost

  engine.Destroy(object);
  engine.Destroy(setterObject);
  // The count is read only after a frame has run past the Destroy calls. Both components must have
  // unregistered by then.
  engine.RunFrame(1.0 / 60.0);
  EXPECT_EQ(service->ObserverCount(), observersBefore);
  service->SetActiveLanguage(std::string_view("English"));  // nobody left to tell
}

}  // namespace
}  // namespace Talvane::Localization
