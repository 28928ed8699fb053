// Localized components read from a scene file (current and former field names), a
// language switch wired as a button call, and every text following it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "framework/core/ReflectionUtility.h"
#include "framework/localization/Label.h"
#include "framework/localization/LocalizationCommands.h"
#include "framework/localization/LocalizationTypes.h"
#include "framework/localization/LocalizedTextComponent.h"
#include "localization_test_support.h"
#include "support/UniqueTempDir.h"

namespace Talvane::Localization {
namespace {

namespace fs = std::filesystem;
using rampline::engine::ui::Text;

// Carries localized text from a scene document through a language switch. The scene below is
// written to a temporary content root and loaded by a real engine, while the second literal feeds
// a service installed before that load. One frame runs before each round of checks, so the
// components can refresh their texts. The other test needs no engine: it asks the type registry
// for the service by name.
constexpr const char* kScene = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
    {"name": "Level", "components": [
      {"type": "RectTransform", "sizeDelta": [400, 60]},
      {"type": "Text", "font": "fonts/DejaVuSans.ttf", "fontSize": 30},
      {"type": "Label", "localeKey": "level", "localeKeyParameters": ["5"], "caseFormat": "UpperCase",
       "wrapMode": "NotAllowed"}]},
    {"name": "Reward", "components": [
      {"type": "Text", "font": "fonts/DejaVuSans.ttf"},
      {"type": "LocalizedTextMeshProUgui", "localizedText": {
        "localizedEntry": {"localizedStringKey": "reward"},
        "localizedTextParams": [{"rawString": "120"}, "cash"]}}]},
    {"name": "Legacy", "components": [{"type": "LocaleTextSetter", "localeKey": "cash"}]},
    {"name": "German", "components": [{"type": "LocaleCommands", "language": "German"}]}
  ]}
]})";

// The reward pattern is the same in both languages, so its change from "120 cash" to "120 geld"
// can only come from the parameter "cash" being translated as a key; the raw "120" stays.
constexpr const char* kNode = R"({
  "languages": [{"name": "English"}, {"name": "German"}],
  "languageTranslationsCollection": {
    "english": {"level": "level {0}", "reward": "{0} {1}", "cash": "cash"},
    "german": {"level": "stufe {0}", "reward": "{0} {1}", "cash": "geld"}
  }
})";

TEST(LocalizationContent, SceneComponentsFollowALanguageButton) {
  RegisterLocalizationTypes();
  rampline::engine::ui::RegisterUiTypes();
  const fs::path root = rampline::testing::MakeUniqueTempDir("rampline-localization-content");
  fs::create_directories(root / "scenes");
  // The scene names its font relative to the content root, so the real fonts folder has to appear
  // under the temporary one.
  fs::create_directory_symlink(fs::path(RAMPLINE_CONTENT_DIR) / "fonts", root / "fonts");
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the engine reads it.
  std::ofstream(root / "scenes" / "LocalizedUi.json") << kScene;

  auto service = testing::StartService(kNode);
  InstallLocalizationService(service);
  rampline::engine::EngineConfig config;
  config.contentRoot = root;
  rampline::engine::Engine engine(std::move(config));
  rampline::engine::ui::InstallUi(engine);
  ASSERT_TRUE(engine.LoadSceneNow("LocalizedUi"));
  engine.RunFrame(1.0 / 60.0);

  // These pointers are kept across the switch, so the second round of checks needs the same
  // components to be updated in place.
  Text* level = engine.FindByPath("Canvas/Level")->GetComponent<Text>();
  Text* reward = engine.FindByPath("Canvas/Reward")->GetComponent<Text>();
  auto* legacy = engine.FindByPath("Canvas/Legacy")->GetComponent<LocalizedTextSetter>();
  EXPECT_EQ(level->text, "LEVEL 5");
  EXPECT_EQ(reward->text, "120 cash");
  EXPECT_EQ(legacy->localizedText.Value(), "cash");
  EXPECT_TRUE(legacy->localizedStringKey.empty());  // moved into the text

  engine.FindByPath("Canvas/German")->GetComponent<LocalizationCommands>()->SetActiveLanguage("");
  engine.RunFrame(1.0 / 60.0);
  EXPECT_EQ(service->ActiveLanguage()->Name(), "German");
  EXPECT_EQ(level->text, "STUFE 5");
  EXPECT_EQ(reward->text, "120 geld");
  EXPECT_EQ(legacy->localizedText.Value(), "geld");
  // Takes the service out of the global slot, so that a later test in this process does not find
  // it.
  InstallLocalizationService(nullptr);
}

// The facade finds the service by the document's contract key and fills its slot.
TEST(LocalizationContent, RegisteredServiceAndFormerNames) {
  // Both tests register the types because either may run alone; run together, they need
  // registration to bear being repeated.
  RegisterLocalizationTypes();
  for (const char* name : {"Talvane.Localization.LocalizationService",
                           "Talvane.Localization.Locale", "Talvane.Localization.LocaleService"}) {
    const TypeInfo* type = ReflectionUtility::GetTypeIncludingFormerNames(name);
    ASSERT_NE(type, nullptr) << name;
    EXPECT_TRUE(type->IsA(TypeName<ILocalizationService>())) << name;
    EXPECT_NE(type->CreateAs<ILocalizationService>(), nullptr) << name;
  }
  const TypeInfo* contract = ReflectionUtility::GetType<ILocalizationService>();
  ASSERT_NE(contract, nullptr);
  // The default type is also the first name in the loop above, which has shown that it resolves
  // and can be created.
  EXPECT_EQ(contract->Declarations().typeKey, "localizationServiceType");
  EXPECT_EQ(contract->Declarations().defaultType, "Talvane.Localization.LocalizationService");
}

}  // namespace
}  // namespace Talvane::Localization
