// Best fit shrinks a text into its box and no further than it must, never grows it,
// and stops at its floor; a font's settings file gives it the fallbacks that draw
// what it lacks, and a broken list is a content error.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "engine/ContentError.h"
#include "engine/ui/TextLayout.h"
#include "ui_test_support.h"

namespace rampline::engine::ui {
namespace {

namespace fs = std::filesystem;
using testing::UiWorld;

TEST(TextBestFit, ShrinksIntoTheBoxNeverGrowsAndStopsAtItsFloor) {
  UiWorld w;
  SceneObject* box = w.Element("Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {300, 60});
  auto* text = box->AddComponent<Text>();
  text->font = w.engine().assets().Load<Font>("fonts/DejaVuSans-Bold.ttf");
  text->fontSize = 40.f;
  text->wrapping = false;
  text->text = "DENEZHNYJ BONUS";  // about twice the box at 40
  const float natural = text->preferredWidth();
  ASSERT_GT(natural, 400.f);
  text->bestFit = true;
  text->bestFitMinSize = 16.f;
  const TextLayout& fitted = text->CurrentLayout();
  EXPECT_LE(fitted.width, 300.5f);
  EXPECT_GT(fitted.width, 290.f) << "as large as still fits";
  EXPECT_NEAR(text->FitScale(), fitted.width / natural, 0.02f);

  text->text = "BONUS";  // fits as set: never made larger
  EXPECT_FLOAT_EQ(text->FitScale(), 1.f);
  text->text = "A VERY LONG CAPTION THAT NO BOX OF THIS SIZE COULD EVER HOLD";
  EXPECT_FLOAT_EQ(text->FitScale(), 16.f / 40.f) << "not below the floor";

  // A wrapping text shrinks until its lines fit the height.
  box->GetComponent<RectTransform>()->sizeDelta = {300, 100};
  text->wrapping = true;
  text->text = "PLEASE RATE US IN THE STORE, IT HELPS A LOT";
  const TextLayout& wrapped = text->CurrentLayout();
  EXPECT_LT(text->FitScale(), 1.f);
  EXPECT_LE(wrapped.height, 100.5f);
  EXPECT_GE(wrapped.lines.size(), 2u);

  // Two short lines at full size would split the long word: the text shrinks instead
  // and keeps every word whole.
  box->GetComponent<RectTransform>()->sizeDelta = {200, 100};
  text->text = "MOSHCHNOST";  // one word, wider than the box at 40
  const TextLayout& whole = text->CurrentLayout();
  EXPECT_FALSE(whole.brokeWord);
  EXPECT_EQ(whole.lines.size(), 1u);
  EXPECT_LT(text->FitScale(), 1.f);
  EXPECT_LE(whole.width, 200.5f);
  text->text = "DENEZHNYJ BONUS";  // two words: a line each, at a size that keeps them whole
  const TextLayout& twoWords = text->CurrentLayout();
  EXPECT_FALSE(twoWords.brokeWord);
  EXPECT_EQ(twoWords.lines.size(), 2u);
}

class FontSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "rampline-fonts-XXXXXX").string();
    if (mkdtemp(pattern.data())) root = pattern;
    fs::create_directories(root / "fonts");
    const fs::path shipped = fs::path(RAMPLINE_CONTENT_DIR) / "fonts";
    for (const char* name : {"Latin", "Loop", "Back", "Odd"}) {
      fs::create_symlink(shipped / "DejaVuSans.ttf", root / "fonts" / (std::string(name) + ".ttf"));
    }
    fs::create_symlink(shipped / "IPAGothic.ttf", root / "fonts" / "Cjk.ttf");
    Write("Latin", R"({"fallbacks": ["fonts/Cjk.ttf"]})");
    Write("Loop", R"({"fallbacks": ["fonts/Back.ttf"]})");
    Write("Back", R"({"fallbacks": ["fonts/Loop.ttf"]})");
    Write("Odd", R"({"fallbacks": [7]})");
    RegisterUiTypes();
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  void Write(const std::string& font, const std::string& json) {
    std::ofstream(root / "fonts" / (font + ".font.json")) << json;
  }
  fs::path root;
};

TEST_F(FontSettings, FallbacksComeFromTheFontsSettingsAndBadListsAreRefused) {
  Assets assets(root);
  auto latin = assets.Load<Font>("fonts/Latin.ttf");
  ASSERT_EQ(latin->fallbacks.size(), 1u);
  EXPECT_EQ(latin->fallbacks[0]->name(), "fonts/Cjk.ttf");
  TextSettings s;
  s.font = latin;
  s.fontSize = 20.f;
  const TextLayout layout = LayoutText("A\xE3\x82\xBF", s);  // "A" and katakana TA
  ASSERT_EQ(layout.glyphs.size(), 2u);
  EXPECT_EQ(layout.glyphs[1].font, latin->fallbacks[0].get());
  EXPECT_NE(layout.glyphs[1].glyph, 0u);
  EXPECT_TRUE(assets.Load<Font>("fonts/Cjk.ttf")->fallbacks.empty());  // no settings: none

  for (const char* broken : {"fonts/Loop.ttf", "fonts/Odd.ttf"}) {
    try {
      assets.Load<Font>(broken);
      ADD_FAILURE() << broken << " loaded";
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find("$.fallbacks[0]"), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace rampline::engine::ui
