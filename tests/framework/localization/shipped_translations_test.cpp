// The shipped configuration document: every language the game offers has every text,
// with the same placeholders as English, drawn completely by the fonts that ship with
// the game (in display order too, for the right-to-left languages).
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "framework/core/TextUtility.h"
#include "framework/localization/BiDi.h"
#include "framework/localization/LocalizationFonts.h"
#include "framework/localization/Utf8Text.h"
#include "localization_test_support.h"

namespace Talvane::Localization {
namespace {

using testing::ContentFont;

// Builds a service from the shipped document. The device language is set to a name no language
// has, so the starting language does not depend on the machine; the source is reset once
// Initialize() has read it.
std::shared_ptr<LocalizationService> ShippedService() {
  std::ifstream in(std::string(RAMPLINE_CONTENT_DIR) + "/config/talvane-config.json");
  std::ostringstream text;
  text << in.rdbuf();
  auto service = std::make_shared<LocalizationService>();
  service->UseConfig(testing::ConfigFromJson(text.str()));
  SystemLanguage::SetSource([] { return std::string("Unknown"); });
  service->Initialize();
  SystemLanguage::SetSource({});
  return service;
}

// Returns a set, so order and repetition do not count: "{1} {0} {0}" and "{0} {1}" compare equal.
// A translation may therefore reorder its placeholders but not drop or add one.
std::set<std::string> Placeholders(const std::string& text) {
  static const std::regex placeholder(R"(\{\d+\})");
  std::set<std::string> out;
  // The default-constructed iterator serves as the end of the sequence.
  for (std::sregex_iterator it(text.begin(), text.end(), placeholder), end; it != end; ++it) {
    out.insert(it->str());
  }
  return out;
}

TEST(ShippedTranslations, EveryLanguageHasEveryTextWithTheSamePlaceholders) {
  auto service = ShippedService();
  const std::vector<std::string> expected = {"English",    "German",  "French",  "Spanish",
                                             "Portuguese", "Russian", "Turkish", "Japanese",
                                             "Arabic",     "Hebrew"};
  // Compares the order as well as the names.
  EXPECT_EQ(service->GetAllLanguageNames(), expected);
  ASSERT_NE(service->ActiveLanguage(), nullptr);
  EXPECT_EQ(service->ActiveLanguage()->Name(), "English");  // unknown device language

  // The English table's keys, in stored order.
  std::vector<std::string> englishTable;
  {
    // The document is parsed a second time here, so the expected keys come from the stored table
    // and not from the service being tested.
    std::ifstream in(std::string(RAMPLINE_CONTENT_DIR) + "/config/talvane-config.json");
    std::ostringstream text;
    text << in.rdbuf();
    auto tree = Serialization::Json::GetPropertyTreeFromJson(text.str())
                    ->GetPropertyTree("localization/languageTranslationsCollection/english");
    ASSERT_TRUE(tree);
    for (const auto& entry : tree->Entries()) englishTable.push_back(entry.key);
  }
  // An empty or badly shortened table would let the loops below pass without checking much.
  ASSERT_GT(englishTable.size(), 40u);
  for (const ILanguage* language : service->GetAllLanguages()) {
    // Detection yields platform names: each language must be one of them.
    bool platformName = false;
    // Tries codes 0 to 42 and needs at least one whose platform name equals the language's name. A
    // misspelt name would load but could never be detected.
    for (int code = 0; code < 43; ++code)
      platformName |= PlatformLanguageName(code) == language->Name();
    EXPECT_TRUE(platformName) << language->Name();
    EXPECT_FALSE(language->GetCultureInfo().IsInvariant()) << language->Name();
    EXPECT_EQ(language->RightToLeft(),
              language->Name() == "Arabic" || language->Name() == "Hebrew");
    for (const std::string& key : englishTable) {
      std::string text;
      // The language is passed explicitly, so the active language stays English throughout.
      EXPECT_TRUE(service->TryGetString(key, language, text)) << key << " in " << language->Name();
      EXPECT_FALSE(text.empty()) << key << " in " << language->Name();
      EXPECT_EQ(Placeholders(text),
                Placeholders(service->GetString(key, std::string_view("English"))))
          << key << " in " << language->Name();
    }
    // Each English key was found above, so an equal count means the language has no extra keys
    // that English lacks.
    EXPECT_EQ(service->GetAllStrings(language).size(), englishTable.size()) << language->Name();
  }
}

TEST(ShippedTranslations, ShippedFontsDrawEveryLanguage) {
  auto service = ShippedService();
  auto sans = ContentFont("DejaVuSans.ttf");
  auto bold = ContentFont("DejaVuSans-Bold.ttf");
  auto gothic = ContentFont("IPAGothic.ttf");
  for (const ILanguage* language : service->GetAllLanguages()) {
    const bool japanese = language->Name() == "Japanese";
    EXPECT_EQ(service->FontSupportsLanguage(sans.get(), language), !japanese) << language->Name();
    EXPECT_EQ(service->FontSupportsLanguage(bold.get(), language), !japanese) << language->Name();
    if (japanese) {
      EXPECT_TRUE(service->FontSupportsLanguage(gothic.get(), language));
      // The bold face is cut down to the Japanese texts: a new text needs it made again
      // (tools/fonts/make_cjk_bold.py).
      EXPECT_TRUE(service->FontSupportsLanguage(ContentFont("NotoSansCJKjp-Bold.otf").get(),
                                                language));
    }
    if (!language->RightToLeft()) continue;
    // Shaping turns Arabic letters into presentation forms: those must be drawable too.
    for (const std::string& text : service->GetAllStrings(language)) {
      for (char32_t c : DecodeUtf8(BiDi::ApplyBiDi(text))) {
        if (c == BiDi::kRightToLeftMark) continue;
        EXPECT_TRUE(LocalizationFonts::FontHasCharacter(sans.get(), c))
            << std::hex << static_cast<unsigned>(c) << " of " << text;
      }
    }
  }
}

}  // namespace
}  // namespace Talvane::Localization
