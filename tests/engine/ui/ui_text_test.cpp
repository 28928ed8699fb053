// Text measurement against what is drawn, inline sprites, shaping of joined
// scripts and marks, wrapping, alignment and font fallback.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/ui/TextLayout.h"
#include "ui_test_support.h"

namespace rampline::engine::ui {
namespace {

using testing::UiWorld;

std::shared_ptr<Font> LoadFont(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string error;
  auto font = Font::FromBytes(bytes.str(), file, &error);
  EXPECT_TRUE(font) << file << ": " << error;
  return font;
}

std::shared_ptr<Font> Sans() {
  static auto font = LoadFont(std::string(RAMPLINE_CONTENT_DIR) + "/fonts/DejaVuSans.ttf");
  return font;
}

// An atlas with one 40x20 sprite on its own texture.
std::shared_ptr<SpriteAtlas> CoinAtlas() {
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->texture = std::make_shared<Texture>(40, 20, std::vector<uint8_t>(40 * 20 * 4, 255));
  auto coin = std::make_shared<Sprite>();
  coin->name = "coin";
  coin->texture = atlas->texture;
  coin->rect = {0, 0, 40, 20};
  atlas->sprites.push_back(coin);
  return atlas;
}

struct TextWorld : UiWorld {
  TextWorld() : UiWorld(1600, 900) {
    AddScaler({800.f, 450.f}, 0.5f);  // canvas units are 2 pixels
    box = Element("Box", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {600, 200});
    text = box->AddComponent<Text>();
    text->font = Sans();
    text->fontSize = 30.f;
    text->wrapping = false;
    text->spriteAtlas = atlas;
  }
  // Screen-space box of the quads drawn with `texture`.
  std::pair<Vec2, Vec2> QuadsOf(const std::shared_ptr<const Texture>& texture) {
    const UiDrawList list = BuildDrawList(engine());
    Vec2 lo{1e9f, 1e9f}, hi{-1e9f, -1e9f};
    for (const UiBatch& b : list.batches) {
      if (b.texture != texture) continue;
      for (uint32_t i = b.firstIndex; i < b.firstIndex + b.indexCount; ++i) {
        lo = glm::min(lo, list.vertices[list.indices[i]].position);
        hi = glm::max(hi, list.vertices[list.indices[i]].position);
      }
    }
    return {lo, hi};
  }
  std::shared_ptr<SpriteAtlas> atlas = CoinAtlas();
  SceneObject* box;
  Text* text;
};

// The preferred width ends exactly where the trailing inline sprite is drawn, and
// the sprite adds its own advance (its box is one line high, its width by aspect).
TEST(Text, PreferredWidthWithSpriteTagEqualsDrawnWidth) {
  TextWorld w;
  w.text->text = "Cash 1250<sprite index=0>";
  const float withSprite = w.text->preferredWidth();
  const auto [lo, hi] = w.QuadsOf(w.atlas->texture);
  const float boxLeft = w.box->GetComponent<RectTransform>()->GetScreenCorners()[0].x;
  EXPECT_NEAR(hi.x - boxLeft, withSprite * 2.f, 0.01f);
  const float spriteHeight = (hi.y - lo.y) / 2.f;
  EXPECT_NEAR((hi.x - lo.x) / 2.f, spriteHeight * 2.f, 0.01f);  // 40x20 keeps its aspect

  w.text->text = "Cash 1250";
  EXPECT_NEAR(w.text->preferredWidth() + spriteHeight * 2.f, withSprite, 0.01f);
  // The glyphs drawn stay left of where the sprite begins.
  const auto [glo, ghi] = w.QuadsOf(Sans()->atlas());
  EXPECT_LE(ghi.x, lo.x + 0.5f);
  EXPECT_GE(glo.x, boxLeft);
  // A sprite index the atlas lacks takes no room and draws nothing.
  w.text->text = "Cash 1250<sprite index=7>";
  EXPECT_NEAR(w.text->preferredWidth() + spriteHeight * 2.f, withSprite, 0.01f);
}

TEST(Text, AlignmentPlacesTheBlockInTheRectangle) {
  struct Case {
    TextAnchor anchor;
    float fx, fy;  // where the sprite's centre sits, as a fraction of the box
  };
  for (const Case& c :
       {Case{TextAnchor::UpperLeft, 0.f, 1.f}, Case{TextAnchor::MiddleCenter, 0.5f, 0.5f},
        Case{TextAnchor::LowerRight, 1.f, 0.f}}) {
    TextWorld w;
    w.text->text = "<sprite index=0>";
    w.text->alignment = c.anchor;
    const auto [lo, hi] = w.QuadsOf(w.atlas->texture);
    const Vec2 size = hi - lo;
    const auto corners = w.box->GetComponent<RectTransform>()->GetScreenCorners();
    const Vec2 boxLo = corners[0], boxHi = corners[2];
    const Vec2 expected{boxLo.x + size.x / 2 + (boxHi.x - boxLo.x - size.x) * c.fx,
                        boxLo.y + size.y / 2 + (boxHi.y - boxLo.y - size.y) * c.fy};
    EXPECT_NEAR((lo.x + hi.x) / 2, expected.x, 0.01f) << static_cast<int>(c.anchor);
    EXPECT_NEAR((lo.y + hi.y) / 2, expected.y, 0.01f) << static_cast<int>(c.anchor);
  }
}

// A drop shadow draws every glyph twice: first in the shadow colour (its alpha
// scaled by the text's), moved by the offset in canvas units, then the text itself
// where it stood without one.
TEST(Text, ShadowDrawsFirstAndOffset) {
  TextWorld plain;
  plain.text->text = "Ab";
  const UiDrawList alone = BuildDrawList(plain.engine());
  ASSERT_FALSE(alone.vertices.empty());

  TextWorld w;
  w.text->text = "Ab";
  w.text->color = Color{1.f, 1.f, 1.f, 0.5f};
  w.text->shadowColor = Color{0.f, 0.f, 0.f, 0.8f};
  w.text->shadowOffset = Vec2(3.f, -2.f);
  const UiDrawList list = BuildDrawList(w.engine());
  const size_t n = alone.vertices.size();
  ASSERT_EQ(list.vertices.size(), 2 * n);
  for (size_t i = 0; i < n; ++i) {
    const UiVertex& shade = list.vertices[i];
    const UiVertex& glyph = list.vertices[n + i];
    // The canvas scaler draws a unit as 2 pixels.
    EXPECT_NEAR(shade.position.x - glyph.position.x, 6.f, 1e-3f);
    EXPECT_NEAR(shade.position.y - glyph.position.y, -4.f, 1e-3f);
    EXPECT_NEAR(glyph.position.x, alone.vertices[i].position.x, 1e-3f);
    EXPECT_NEAR(shade.color.a, 0.4f, 1e-5f);
    EXPECT_EQ(shade.color.r, 0.f);
    EXPECT_NEAR(glyph.color.a, 0.5f, 1e-5f);
  }
}

// Arabic arrives in visual order; shaped back in logical order, the letters take
// their joined forms: the rightmost (first) letter of "salam" is initial, not
// isolated, while the final mim after alif stays isolated.
TEST(TextShaping, ArabicInVisualOrderComesOutJoined) {
  auto font = Sans();
  ASSERT_TRUE(font->HasGlyph(U'\u0633'));
  const std::u32string logical = U"\u0633\u0644\u0627\u0645";  // sin, lam, alif, mim
  std::string visual;
  for (auto it = logical.rbegin(); it != logical.rend(); ++it) {
    const char32_t c = *it;  // two-byte UTF-8 for this block
    visual.push_back(static_cast<char>(0xC0 | (c >> 6)));
    visual.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
  TextSettings s;
  s.font = font;
  s.fontSize = 20.f;
  const TextLayout layout = LayoutText(visual, s);
  ASSERT_GE(layout.glyphs.size(), 3u);
  // Drawn left to right: mim first, sin last.
  EXPECT_EQ(layout.glyphs.front().glyph, font->GlyphIndex(U'\u0645'));
  EXPECT_NE(layout.glyphs.back().glyph, font->GlyphIndex(U'\u0633'));
  std::vector<ShapedGlyph> reference;
  font->Shape(logical.data(), logical.size(), true, reference);
  ASSERT_EQ(reference.size(), layout.glyphs.size());
  for (size_t i = 0; i < reference.size(); ++i) {
    EXPECT_EQ(layout.glyphs[i].glyph, reference[i].glyph) << i;
    EXPECT_GT(layout.glyphs[i].x + 1e-3f, i ? layout.glyphs[i - 1].x : 0.f) << i;
  }
}

// A combining accent takes no room of its own.
TEST(TextShaping, CombiningMarkAddsNoWidth) {
  TextSettings s;
  s.font = Sans();
  s.fontSize = 20.f;
  EXPECT_NEAR(LayoutText("cafe\xCC\x81", s).width, LayoutText("cafe", s).width, 0.01f);
}

TEST(TextLayout, WrapsAtSpacesAndKeepsEmptyLines) {
  TextSettings s;
  s.font = Sans();
  s.fontSize = 20.f;
  const float word = LayoutText("aaaa", s).width;
  const float twoWords = LayoutText("aaaa aaaa", s).width;
  struct Case {
    const char* text;
    float width;
    size_t lines;
  };
  for (const Case& c :
       {Case{"aaaa aaaa aaaa", twoWords + 1.f, 2}, Case{"aaaa aaaa aaaa", word + 1.f, 3},
        Case{"aaaa aaaa aaaa", 1000.f, 1}, Case{"aaaaaaaa", word + 1.f, 2},
        Case{"aaaa\n\naaaa", 1000.f, 3}, Case{"aaaa\r\naaaa", 1000.f, 2}}) {
    s.wrap = true;
    s.wrapWidth = c.width;
    const TextLayout layout = LayoutText(c.text, s);
    EXPECT_EQ(layout.lines.size(), c.lines) << c.text << " at " << c.width;
    for (const TextLine& line : layout.lines) EXPECT_LE(line.width, c.width) << c.text;
    EXPECT_NEAR(
        layout.height,
        layout.ascent + layout.descent + static_cast<float>(c.lines - 1) * layout.lineAdvance,
        0.01f);
  }
}

TEST(Text, PreferredHeightFollowsWrappingAtTheRectWidth) {
  TextWorld w;
  w.text->wrapping = true;
  w.text->text = "one two three four five six seven eight nine ten eleven twelve";
  const float oneLine = w.text->preferredWidth();
  w.box->GetComponent<RectTransform>()->sizeDelta.x = oneLine / 2.f;
  const TextLayout& layout = w.text->CurrentLayout();
  EXPECT_GE(layout.lines.size(), 2u);
  EXPECT_NEAR(w.text->preferredHeight(), layout.height, 1e-4f);
  EXPECT_FLOAT_EQ(w.text->preferredWidth(), oneLine);  // wrapping does not change it
  // Truncation drops the lines that do not fit the box.
  w.box->GetComponent<RectTransform>()->sizeDelta.y = layout.ascent + layout.descent + 1.f;
  const size_t drawnAll = BuildDrawList(w.engine()).indices.size();
  w.text->overflow = Text::Overflow::Truncate;
  const size_t drawnTruncated = BuildDrawList(w.engine()).indices.size();
  EXPECT_LT(drawnTruncated, drawnAll);
  EXPECT_GT(drawnTruncated, 0u);
}

// Code points the primary font lacks come from the first fallback that has them.
TEST(TextLayout, FallbackFontServesMissingGlyphs) {
  auto mono = LoadFont("/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf");
  ASSERT_FALSE(mono->HasGlyph(U'\u05D0'));  // Hebrew alef
  TextSettings s;
  s.font = mono;
  s.fontSize = 20.f;
  const TextLayout without = LayoutText("x\xD7\x90", s);
  s.fallbacks = {Sans()};
  const TextLayout with = LayoutText("x\xD7\x90", s);
  ASSERT_EQ(with.glyphs.size(), 2u);
  EXPECT_EQ(with.glyphs[0].font, mono.get());
  EXPECT_EQ(with.glyphs[1].font, Sans().get());
  EXPECT_EQ(with.glyphs[1].glyph, Sans()->GlyphIndex(U'\u05D0'));
  EXPECT_EQ(without.glyphs[1].glyph, 0u);  // the missing-glyph box
}

TEST(TextLayout, ColourTagsAndMalformedTagsAndBytes) {
  TextSettings s;
  s.font = Sans();
  s.fontSize = 20.f;
  const TextLayout tagged = LayoutText("a<color=#FF0000>b</color>c", s);
  ASSERT_EQ(tagged.glyphs.size(), 3u);
  EXPECT_FALSE(tagged.glyphs[0].tagged);
  EXPECT_TRUE(tagged.glyphs[1].tagged);
  EXPECT_EQ(tagged.glyphs[1].color, (Color{1, 0, 0, 1}));
  EXPECT_FALSE(tagged.glyphs[2].tagged);
  // An unknown or broken tag is shown as text; a bad byte as one replacement glyph.
  EXPECT_EQ(LayoutText("<nope>", s).glyphs.size(), 6u);
  EXPECT_EQ(LayoutText("<color=red>", s).glyphs.size(), 11u);
  EXPECT_EQ(DecodeUtf8("a\xFF\xC3"), std::u32string(U"a\uFFFD\uFFFD"));
  s.richText = false;
  EXPECT_EQ(LayoutText("a<b>c", s).glyphs.size(), 5u);
}

}  // namespace
}  // namespace rampline::engine::ui
