// The label controller: wrap search and scale-to-fit, word splitting (spaces, CJK
// punctuation, line breaks), right-to-left lines, letter case by culture, and the
// switch to a font that can draw the language.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "framework/core/Core.h"
#include "framework/localization/Label.h"
#include "framework/localization/LocalizationFonts.h"
#include "framework/localization/Utf8Text.h"
#include "localization_test_support.h"

namespace Talvane::Localization {
namespace {

using rampline::engine::ui::RectTransform;
using rampline::engine::ui::Text;
using testing::ContentFont;
using testing::StartService;
using testing::Utf8;

// The translations are keyed by the language name in lower case. The word istanbul is the same in
// English and Turkish, so a difference in its capitals can come only from the culture tr-TR. Only
// Hebrew is marked right to left.
constexpr const char* kNode = R"({
  "languages": [{"name": "English"}, {"name": "German"}, {"name": "Hebrew", "rightToLeft": true},
                {"name": "Japanese"}, {"name": "Turkish", "cultureInfoName": "tr-TR"}],
  "languageTranslationsCollection": {
    "english": {"word": "Speed", "city": "istanbul"},
    "german": {"word": "Geschwindigkeitsbegrenzung", "phrase": "Neues Auto freigeschaltet",
               "long": "Mehr Geld für jeden Meter und jede Münze"},
    "hebrew": {"phrase": "מכונית חדשה נפתחה עכשיו"},
    "japanese": {"word": "タップしてスタート"},
    "turkish": {"city": "istanbul"}
  }
})";

struct LabelWorld : ::testing::Test {
  void SetUp() override {
    service = StartService(kNode);
    InstallLocalizationService(service);
    rampline::engine::EngineConfig config;
    config.contentRoot = RAMPLINE_CONTENT_DIR;
    engine = std::make_unique<rampline::engine::Engine>(std::move(config));
  }
  void TearDown() override {
    // The engine goes first, so its labels are destroyed while the service is still installed.
    engine.reset();
    InstallLocalizationService(nullptr);
  }

  Label& MakeLabel(float width, float height, float fontSize = 40.f) {
    auto* object = engine->CreateObject("Label");
    auto* rect = object->AddComponent<RectTransform>();
    rect->sizeDelta = {width, height};
    text = object->AddComponent<Text>();
    text->font = ContentFont("DejaVuSans.ttf");
    text->fontSize = fontSize;
    return *object->AddComponent<Label>();
  }
  // Advance of one unbroken line in the label's font at its size.
  static float LineWidth(std::u32string_view line, float size = 40.f) {
    float width = 0.f;
    for (char32_t c : line) width += ContentFont("DejaVuSans.ttf")->Advance(c, size);
    return width;
  }
  // Baseline to baseline of DejaVu Sans (its hhea ascender 1901 + descender 483 + line gap 0,
  // over 2048 units per em) at `size`, plus the default offset of 1.
  static float LineHeight(float size = 40.f) { return 2384.f / 2048.f * size + 1.f; }

  std::shared_ptr<LocalizationService> service;
  std::unique_ptr<rampline::engine::Engine> engine;
  Text* text = nullptr;
};

int Lines(const std::string& s) {
  // Counts separators, so text without a line break, even empty text, is one line.
  return 1 + static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

using LabelFit = LabelWorld;

// One long German word cannot wrap: it is scaled down to the box's width.
TEST_F(LabelFit, LongGermanWordScalesToFit) {
  service->SetActiveLanguage(std::string_view("German"));
  Label& label = MakeLabel(200.f, 60.f);
  label.SetText("word");
  const float width = LineWidth(U"Geschwindigkeitsbegrenzung");
  ASSERT_GT(width, 200.f);
  EXPECT_EQ(text->text, "Geschwindigkeitsbegrenzung");
  // Only the width limits this label. If the word were 500 wide, the scale would be 200 / 500 =
  // 0.4.
  EXPECT_NEAR(label.controller().AppliedScale(), 200.f / width, 1e-4f);
  EXPECT_NEAR(text->textScale, 200.f / width, 1e-4f);
  // The preferred width is the size before scaling, so it still equals the full width of the word.
  EXPECT_NEAR(label.preferredWidth(), width, 1e-2f);
}

// A phrase too wide for one line: wrapping wins when the box is tall enough for two
// lines (a larger scale than shrinking one line), and loses when it is not.
TEST_F(LabelFit, WrapSearchTakesTheLargerScale) {
  service->SetActiveLanguage(std::string_view("German"));
  const float oneLine = LineWidth(U"Neues Auto freigeschaltet");
  struct Case {
    float width, height;
    int lines;
  };
  // In a height of 35, two lines get 17.5 each, which halves the scale the height allows, so one
  // shrunk line wins. At a width of 2000 the phrase fits without wrapping.
  for (const Case& c : {Case{260.f, 130.f, 2}, Case{260.f, 35.f, 1}, Case{2000.f, 50.f, 1}}) {
    Label& label = MakeLabel(c.width, c.height);
    label.SetText("phrase");
    const std::string& shown = text->text;
    EXPECT_EQ(Lines(shown), c.lines) << c.width << "x" << c.height << ": " << shown;
    const float scale = label.controller().AppliedScale();
    const float unwrapped = std::min({1.f, c.width / oneLine, c.height / LineHeight()});
    // The search may not do worse than one line; the small addition allows for float rounding.
    EXPECT_GE(scale + 1e-5f, unwrapped);
    if (c.lines > 1) {
      // Wrapping must be strictly better, because a tie would break the line for no gain.
      EXPECT_GT(scale, unwrapped);
    }
    // What is drawn fits the box.
    EXPECT_LE(label.preferredWidth() * scale, c.width + 0.01f);
    EXPECT_LE(label.preferredHeight() * scale, c.height + 0.01f);
  }
}

// A font's configured line height offset is added to each line at the label's size: two
// lines at 40 with offset 11 are 2 x (46.5625 + 11) high; the font's own metrics go in as
// read from its file, not as the code computes them.
TEST_F(LabelFit, LineHeightOffsetIsAddedAtTheLabelsSize) {
  const std::pair<float, float> cases[] = {{1.f, 2.f * (46.5625f + 1.f)},
                                           {11.f, 2.f * (46.5625f + 11.f)}};
  for (const auto& [offset, height] : cases) {
    SCOPED_TRACE(offset);
    service = StartService(R"({"languages": [{"name": "English"}],
        "fontsConfiguration": [{"fontName": "DejaVuSans", "lineHeightOffset": )" +
                           std::to_string(offset) + "}]}");
    InstallLocalizationService(service);
    Label& label = MakeLabel(2000.f, 2000.f);
    label.SetTextDirectly("one\ntwo");
    EXPECT_NEAR(label.preferredHeight(), height, 1e-3f);
    // A line spacing of 1.5 spaces whole lines, the offset included.
    text->lineSpacing = 1.5f;
    label.controller().MarkDirty();
    label.controller().UpdateIfDirty();
    EXPECT_NEAR(label.preferredHeight(), 1.5f * height, 1e-3f);
  }
}

// A label set before the framework has started waits for it instead of showing its key for
// good: once the service is there it registers, translates, and follows language changes.
TEST_F(LabelFit, LabelSetBeforeTheServiceRegistersWhenItComes) {
  InstallLocalizationService(nullptr);
  ASSERT_FALSE(Core::IsInitialized());
  Label& label = MakeLabel(2000.f, 100.f);
  label.SetText("word");
  engine->RunFrame(1.0 / 60.0);
  EXPECT_NE(text->text, "word");
  EXPECT_FALSE(label.controller().RegisteredInLocalizationService());
  InstallLocalizationService(service);
  engine->RunFrame(1.0 / 60.0);
  EXPECT_TRUE(label.controller().RegisteredInLocalizationService());
  EXPECT_EQ(text->text, "Speed");
  service->SetActiveLanguage(std::string_view("German"));
  engine->RunFrame(1.0 / 60.0);
  EXPECT_EQ(text->text, "Geschwindigkeitsbegrenzung");
}

TEST_F(LabelFit, MaxWrapLinesIsNeverExceeded) {
  service->SetActiveLanguage(std::string_view("German"));
  // Zero means no limit, which the same text and box prove by taking more than two lines. With a
  // limit of 2 the text has to shrink instead.
  for (int maxLines : {0, 2}) {
    Label& label = MakeLabel(150.f, 400.f, 30.f);
    label.maxWrapLines = maxLines;
    label.SetText("long");
    const int lines = Lines(text->text);
    if (maxLines) {
      EXPECT_LE(lines, maxLines) << text->text;
    } else {
      EXPECT_GT(lines, 2) << text->text;  // the tall box takes more lines
    }
  }
}

TEST_F(LabelFit, NoWrappingWhenNotAllowed) {
  service->SetActiveLanguage(std::string_view("German"));
  Label& label = MakeLabel(260.f, 130.f);
  // The box is the one in which this phrase takes two lines when wrapping is allowed, so the mode
  // alone explains the single line and the smaller scale.
  label.wrapMode = WrapMode::NotAllowed;
  label.SetText("phrase");
  EXPECT_EQ(Lines(text->text), 1);
  EXPECT_NEAR(label.controller().AppliedScale(), 260.f / LineWidth(U"Neues Auto freigeschaltet"),
              1e-3f);
}

using LabelWords = LabelWorld;

TEST_F(LabelWords, SplitsAtSpacesCjkPunctuationAndLineBreaks) {
  Label& label = MakeLabel(1000.f, 1000.f);
  label.Refresh();
  const auto& controller = label.controller();
  struct Case {
    std::u32string text;
    std::vector<std::u32string> words;  // "" for a line break
    int lines;
    std::u32string joined;
  };
  // The double space in the first row comes back as one. Japanese punctuation stays with the word
  // before it, and Join adds no spaces there. A carriage return with a line feed is one break, so
  // the third row has two breaks and three lines; a lone carriage return also breaks.
  const Case cases[] = {
      {U"tap  to start", {U"tap", U"to", U"start"}, 1, U"tap to start"},
      {U"\u30B9\u30BF\u30FC\u30C8\u3001\u30B2\u30FC\u30E0\u3002\u7D42",
       {U"\u30B9\u30BF\u30FC\u30C8\u3001", U"\u30B2\u30FC\u30E0\u3002", U"\u7D42"},
       1,
       U"\u30B9\u30BF\u30FC\u30C8\u3001\u30B2\u30FC\u30E0\u3002\u7D42"},
      {U"A\r\n\r\nB", {U"A", U"", U"", U"B"}, 3, U"A\n\nB"},
      {U"one\rtwo\nthree", {U"one", U"", U"two", U"", U"three"}, 3, U"one\ntwo\nthree"},
  };
  for (const Case& c : cases) {
    const Paragraph p = controller.BuildParagraph(Utf8(c.text));
    std::vector<std::u32string> words;
    for (const Word& w : p.words) {
      // Break entries are written as empty strings, so one list can check both the words and the
      // places of the breaks.
      words.push_back(w.isNewLine ? U"" : std::u32string(DecodeUtf8(w.rawLogicalString)));
    }
    EXPECT_EQ(words, c.words) << Utf8(c.text);
    EXPECT_EQ(p.lines, c.lines) << Utf8(c.text);
    EXPECT_EQ(controller.Join(p), Utf8(c.joined));
  }
}

// Japanese text wraps after its full-width stops where a Latin text would need spaces.
TEST_F(LabelWords, JapaneseWrapsAfterItsPunctuation) {
  Label& label = MakeLabel(1000.f, 1000.f);
  // The font is replaced before Refresh, so the paragraph is measured with a Japanese font.
  text->font = ContentFont("IPAGothic.ttf");
  label.Refresh();
  auto& controller = label.controller();
  const Paragraph p =
      controller.BuildParagraph(Utf8(U"\u30B9\u30BF\u30FC\u30C8\u3001\u30B2\u30FC\u30E0\u3002"));
  // The limit has room for the longer of the two words but not for both, which forces exactly one
  // break. The break falls between the words and loses no character.
  const Paragraph wrapped = controller.WrapToLength(p, p.longestWordLength + 1.f);
  EXPECT_EQ(wrapped.lines, 2);
  EXPECT_EQ(controller.Join(wrapped),
            Utf8(U"\u30B9\u30BF\u30FC\u30C8\u3001\n\u30B2\u30FC\u30E0\u3002"));
}

// Tags are drawn as colours and sprites, not as letters: they take no width.
TEST_F(LabelWords, RichTextTagsAreNotMeasured) {
  Label& label = MakeLabel(1000.f, 1000.f);
  label.Refresh();
  const auto& controller = label.controller();
  // The same visible text without tags serves as the reference width.
  const float plain = controller.BuildParagraph("120 cash").longestLineLength;
  // The rows cover sprites, paired tags and a size tag that is never closed. Even the size tag
  // leaves the measured width as it was.
  for (const char* tagged : {"120<sprite index=0> cash", "<color=#FF0000>120</color> <b>cash</b>",
                             "120<sprite name=\"coin\"> <size=30>cash"}) {
    const Paragraph p = controller.BuildParagraph(tagged);
    EXPECT_FLOAT_EQ(p.longestLineLength, plain) << tagged;
    EXPECT_EQ(controller.Join(p), tagged);  // the tags stay in the text
  }
}

using LabelScripts = LabelWorld;

TEST_F(LabelScripts, HebrewLinesAreInVisualOrderBehindAMark) {
  service->SetActiveLanguage(std::string_view("Hebrew"));
  Label& label = MakeLabel(240.f, 200.f);
  label.SetText("phrase");
  const std::string shown = text->text;
  // The loop below has to see a wrapped text, since a single line could not show that every line
  // gets its own mark.
  ASSERT_GT(Lines(shown), 1) << shown;
  const std::string mark = Utf8(U"\u200F");
  size_t start = 0;
  for (int line = 0; line < Lines(shown); ++line) {
    EXPECT_EQ(shown.compare(start, mark.size(), mark), 0) << "line " << line << ": " << shown;
    // Moves to the character after the next line break. On the last line find returns npos and
    // adding 1 wraps to 0, but the loop ends before that value is used.
    start = shown.find('\n', start) + 1;
  }
  // Visual order: the phrase's last word comes first on its line.
  const std::string first = shown.substr(mark.size(), shown.find('\n') - mark.size());
  // This is the phrase's second word, found on the first line. Lines are therefore chosen in
  // reading order and each is reversed afterwards; reversing the whole phrase first would put its
  // last words here.
  EXPECT_NE(first.find(Utf8(U"\u05D4\u05E9\u05D3\u05D7")), std::string::npos)
      << first;  // "hadasha" reversed
}

TEST_F(LabelScripts, CaseFollowsTheLanguagesCulture) {
  Label& label = MakeLabel(1000.f, 100.f);
  label.caseFormat = Utility::TextCaseFormat::UpperCase;
  label.SetText("city");
  EXPECT_EQ(text->text, "ISTANBUL");
  service->SetActiveLanguage(std::string_view("Turkish"));
  engine->RunFrame(1.0 / 60.0);  // the label rebuilds after the language change
  // Turkish keeps the dot on the capital I. SetText is not called again: the label keeps its key
  // and its case format and applies them to the new language.
  EXPECT_EQ(text->text, Utf8(U"\u0130STANBUL"));
}

TEST_F(LabelScripts, FontFallsBackForALanguageItsFontCannotDraw) {
  Label& label = MakeLabel(1000.f, 100.f);
  label.SetText("word");
  EXPECT_FALSE(label.controller().UsingReplacementFont());
  EXPECT_EQ(text->font, ContentFont("DejaVuSans.ttf"));

  service->SetActiveLanguage(std::string_view("Japanese"));
  engine->RunFrame(1.0 / 60.0);
  EXPECT_EQ(text->text, "タップしてスタート");
  EXPECT_TRUE(label.controller().UsingReplacementFont());
  // This must be an ASSERT, because the next line dereferences the font.
  ASSERT_EQ(text->font, LocalizationFonts::DefaultFont());
  EXPECT_NE(LocalizationFonts::FontFor(*text->font, U'\u30BF'), nullptr);

  service->SetActiveLanguage(std::string_view("English"));
  engine->RunFrame(1.0 / 60.0);
  // The replacement is temporary: the font given in MakeLabel returns once the language can be
  // drawn with it.
  EXPECT_EQ(text->font, ContentFont("DejaVuSans.ttf"));
  EXPECT_FALSE(label.controller().UsingReplacementFont());

  // Raw text is checked character by character.
  label.SetTextDirectly("\u65E5\u672C");
  // The language is still English here, so the switch follows from the two characters themselves
  // and not from the active language.
  EXPECT_TRUE(label.controller().UsingReplacementFont());
  // The placeholder {0} takes the first argument in the list, so the label shows Score 12.
  label.SetTextDirectly("Score {0}", {"12"});
  EXPECT_EQ(text->text, "Score 12");
}

// A bold label keeps its weight in Japanese: the bold face has no Japanese, so the label
// takes the first of the bold face's fallbacks that draws the language (the bold CJK
// face) rather than the regular default font; back in English it is the bold face again.
TEST_F(LabelScripts, BoldFontKeepsItsWeightInJapanese) {
  auto* object = engine->CreateObject("Label");
  object->AddComponent<RectTransform>()->sizeDelta = {1000.f, 100.f};
  text = object->AddComponent<Text>();
  // Through the assets, which read the face's fallbacks beside it.
  rampline::engine::ui::RegisterFontLoader();
  const auto bold = engine->assets().Load<rampline::engine::ui::Font>("fonts/DejaVuSans-Bold.ttf");
  ASSERT_NE(bold, nullptr);
  text->font = bold;
  text->fontSize = 40.f;
  Label& label = *object->AddComponent<Label>();
  label.SetText("word");
  service->SetActiveLanguage(std::string_view("Japanese"));
  engine->RunFrame(1.0 / 60.0);
  EXPECT_EQ(text->text, "タップしてスタート");
  ASSERT_NE(text->font, nullptr);
  EXPECT_EQ(text->font->name(), "fonts/NotoSansCJKjp-Bold.otf");
  for (const rampline::engine::ui::LaidGlyph& g : text->CurrentLayout().glyphs) {
    EXPECT_EQ(g.font, text->font.get()) << "every kana from the bold face";
  }
  service->SetActiveLanguage(std::string_view("English"));
  engine->RunFrame(1.0 / 60.0);
  EXPECT_EQ(text->font, bold);
}

}  // namespace
}  // namespace Talvane::Localization
