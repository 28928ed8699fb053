/*
 * Turns a UTF-8 string into positioned glyphs grouped into lines. LayoutText decodes the string,
 * ParseItems resolves tags into a flat list of characters and sprites with colours, and each
 * paragraph between newlines goes through ShapeParagraph and is then cut into lines. Glyphs and
 * their break flags are appended together, so one index serves both arrays. Until the last loop
 * adds the pen position, a glyph's x is only its shaping offset; line widths and the block's size
 * are worked out there and just after.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdint>

namespace rampline::engine::ui {
namespace {

// What remains of the text once tags are resolved. `tagged` records that a colour tag was open,
// which lets the painter choose between this colour and the element's own.
struct Item {
  char32_t cp = 0;
  std::shared_ptr<Sprite> sprite;  // set: an inline sprite instead of a character
  Color color;
  bool tagged = false;
};

bool InRange(char32_t c, char32_t lo, char32_t hi) { return c >= lo && c <= hi; }

// Combining marks. They stay in the run of the character before them without a font or direction
// check, so a mark the font lacks is not torn from its letter.
bool IsMark(char32_t c) {
  return InRange(c, 0x0300, 0x036F) || InRange(c, 0x0483, 0x0489) || InRange(c, 0x0591, 0x05BD) ||
         c == 0x05BF || InRange(c, 0x05C1, 0x05C2) || InRange(c, 0x05C4, 0x05C5) || c == 0x05C7 ||
         InRange(c, 0x0610, 0x061A) || InRange(c, 0x064B, 0x065F) || c == 0x0670 ||
         InRange(c, 0x06D6, 0x06DC) || InRange(c, 0x06DF, 0x06E4) || InRange(c, 0x06E7, 0x06E8) ||
         InRange(c, 0x06EA, 0x06ED) || InRange(c, 0x1AB0, 0x1AFF) || InRange(c, 0x1DC0, 0x1DFF) ||
         InRange(c, 0x20D0, 0x20FF) || InRange(c, 0xFE20, 0xFE2F);
}

// Invisible characters: soft hyphen, zero-width and direction controls, variation selectors, byte
// order mark. Inside a run they never force a change of font.
bool IsIgnorable(char32_t c) {
  return c == 0x00AD || InRange(c, 0x200B, 0x200F) || InRange(c, 0x202A, 0x202E) ||
         InRange(c, 0x2060, 0x2064) || InRange(c, 0xFE00, 0xFE0F) || c == 0xFEFF;
}

bool IsSpace(char32_t c) { return c == U' ' || c == U'\t' || c == 0x3000 || c == 0x00A0; }

// Whether a line may end after this character.
bool BreaksAfter(char32_t c) {
  // The no-break space counts as a space but gives no break. Besides the other spaces, a line may
  // end after the fullwidth comma, the ideographic comma and full stop, kana and CJK ideographs,
  // since such text is written without spaces.
  return (IsSpace(c) && c != 0x00A0) || c == 0xFF0C || c == 0x3002 || c == 0x3001 ||
         InRange(c, 0x3040, 0x30FF) || InRange(c, 0x4E00, 0x9FFF);
}

// Accepts #RRGGBB or #RRGGBBAA, with or without quotes; alpha is 1 when absent. "#FF8000" gives 1,
// 128 / 255 and 0. Both digits of a pair must parse, and `out` is written only on success.
bool ParseColor(std::string_view hex, Color& out) {
  if (!hex.empty() && hex.front() == '"') hex.remove_prefix(1);
  if (!hex.empty() && hex.back() == '"') hex.remove_suffix(1);
  if (hex.empty() || hex.front() != '#' || (hex.size() != 7 && hex.size() != 9)) return false;
  float ch[4] = {1.f, 1.f, 1.f, 1.f};
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    unsigned v = 0;
    const char* b = hex.data() + 1 + i;
    if (std::from_chars(b, b + 2, v, 16).ptr != b + 2) return false;
    ch[i / 2] = static_cast<float>(v) / 255.f;
  }
  out = {ch[0], ch[1], ch[2], ch[3]};
  return true;
}

std::string Narrow(const std::u32string& s, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to; ++i) out.push_back(s[i] < 128 ? static_cast<char>(s[i]) : '?');
  return out;
}

// Reads a tag at `text[at] == '<'`; answers the index after '>' or `at` when it is no tag we know.
size_t ReadTag(const std::u32string& text, size_t at, const TextSettings& settings,
               std::vector<Color>& colors, std::vector<Item>& items) {
  const size_t close = text.find(U'>', at);
  // A '<' with no '>' within 64 characters is ordinary text. Returning `at` makes ParseItems add
  // the '<' as a character, so "a < b" is drawn as typed.
  if (close == std::u32string::npos || close - at > 64) return at;
  const std::string tag = Narrow(text, at + 1, close);
  const auto dropped = {"b", "/b", "i", "/i", "u", "/u", "s", "/s"};
  for (const char* d : dropped) {
    if (tag == d) return close + 1;
  }
  if (tag == "/color") {
    // The bottom entry is the untagged default and stays, so a stray closing tag is harmless and
    // colors.back() is valid throughout.
    if (colors.size() > 1) colors.pop_back();
    return close + 1;
  }
  if (tag.starts_with("color=")) {
    Color c;
    if (!ParseColor(std::string_view(tag).substr(6), c)) return at;
    colors.push_back(c);
    return close + 1;
  }
  if (tag.starts_with("sprite")) {
    std::string_view rest = std::string_view(tag).substr(6);
    std::shared_ptr<Sprite> sprite;
    // Stays -1 when no digits can be read; the tag is then consumed without adding a sprite.
    int index = -1;
    auto readIndex = [&](std::string_view digits) {
      if (!digits.empty() && digits.front() == '"') digits.remove_prefix(1);
      if (!digits.empty() && digits.back() == '"') digits.remove_suffix(1);
      std::from_chars(digits.data(), digits.data() + digits.size(), index);
    };
    if (rest.starts_with("=")) {
      readIndex(rest.substr(1));
    } else if (rest.starts_with(" index=")) {
      readIndex(rest.substr(7));
    } else if (rest.starts_with(" name=")) {
      std::string_view name = rest.substr(6);
      if (!name.empty() && name.front() == '"') name.remove_prefix(1);
      if (!name.empty() && name.back() == '"') name.remove_suffix(1);
      if (settings.sprites) sprite = settings.sprites->Find(name);
    } else {
      return at;
    }
    if (index >= 0 && settings.sprites) sprite = settings.sprites->At(index);
    // An unknown sprite takes no space, so the text reads the same without the atlas.
    if (sprite) items.push_back(Item{0, sprite, colors.back(), colors.size() > 1});
    return close + 1;
  }
  return at;
}

std::vector<Item> ParseItems(const std::u32string& text, const TextSettings& settings) {
  std::vector<Item> items;
  std::vector<Color> colors{Color{}};
  for (size_t i = 0; i < text.size();) {
    if (settings.richText && text[i] == U'<') {
      const size_t next = ReadTag(text, i, settings, colors, items);
      if (next != i) {
        i = next;
        continue;
      }
    }
    items.push_back(Item{text[i], nullptr, colors.back(), colors.size() > 1});
    ++i;
  }
  return items;
}

// The first font in the list that has the character wins. If none has it, the first font is used,
// so the list must not be empty; LayoutText puts the primary font at its front.
Font* PickFont(char32_t c, const std::vector<Font*>& fonts) {
  for (Font* f : fonts) {
    if (f->HasGlyph(c)) return f;
  }
  return fonts.front();
}

// Shapes one paragraph (no line breaks inside) into glyphs in visual order.
void ShapeParagraph(const std::vector<Item>& items, size_t begin, size_t end,
                    const std::vector<Font*>& fonts, float size, float ascent, float descent,
                    std::vector<LaidGlyph>& out, std::vector<bool>& breakAfter) {
  std::vector<ShapedGlyph> shaped;
  std::u32string run;
  size_t i = begin;
  while (i < end) {
    const Item& item = items[i];
    if (item.sprite) {
      LaidGlyph g;
      g.sprite = item.sprite;
      // The sprite fills the line from descender to ascender and keeps its proportions: with
      // ascent 12 and descent 4, a 64 x 32 sprite becomes 32 x 16. A sprite of zero height gets
      // zero width instead of a division by zero.
      g.spriteHeight = ascent + descent;
      const Vec2 s = item.sprite->size();
      g.spriteWidth = s.y > 0.f ? g.spriteHeight * s.x / s.y : 0.f;
      g.advance = g.spriteWidth;
      g.y = -descent;
      g.color = item.color;
      g.tagged = item.tagged;
      out.push_back(std::move(g));
      breakAfter.push_back(false);
      ++i;
      continue;
    }
    // A run: one font, one direction; marks and invisible controls follow their base.
    Font* font = PickFont(item.cp, fonts);
    bool rtl = IsRightToLeft(item.cp);
    bool strongSeen = rtl;
    size_t j = i + 1;
    for (; j < end; ++j) {
      const Item& next = items[j];
      if (next.sprite) break;
      const char32_t c = next.cp;
      if (IsMark(c) || IsIgnorable(c)) {
        continue;
      }
      if (PickFont(c, fonts) != font) break;
      const bool nextRtl = IsRightToLeft(c);
      // Spaces and ASCII digits or punctuation have no direction of their own and join the run.
      // The test for c < 0x80 also keeps std::isalpha within the values it is defined for.
      const bool neutral = IsSpace(c) || (c < 0x80 && !std::isalpha(static_cast<int>(c)));
      if (neutral) continue;
      if (!strongSeen) {
        rtl = nextRtl;
        strongSeen = true;
      } else if (nextRtl != rtl) {
        break;
      }
    }
    // Trimmed spaces start the next run. At least one item stays, so `i = j` below always moves
    // forward.
    if (rtl) {
      // Neutrals at the run's edges belong to the surrounding text, in visual order as given.
      while (j > i + 1 && IsSpace(items[j - 1].cp)) --j;
    }
    run.clear();
    for (size_t k = i; k < j; ++k) run.push_back(items[k].cp);
    if (rtl) std::reverse(run.begin(), run.end());
    shaped.clear();
    font->Shape(run.data(), run.size(), rtl, shaped);
    const float k = size / font->unitsPerEm();
    for (size_t n = 0; n < shaped.size(); ++n) {
      const ShapedGlyph& sg = shaped[n];
      const size_t logical = std::min<size_t>(sg.cluster, run.size() - 1);
      // Clusters index the run as passed to Shape, which is reversed for right-to-left text. For
      // items 4 to 6 (i = 4, j = 7), cluster 0 is item 6 there and item 4 otherwise. Colour, space
      // and break flags are looked up through this index, as one character may give several glyphs
      // or several characters one.
      const size_t itemIndex = rtl ? j - 1 - logical : i + logical;
      LaidGlyph g;
      g.font = font;
      g.glyph = sg.glyph;
      g.advance = sg.advance * k;
      g.x = sg.offsetX * k;  // offset until lines place the pen
      g.y = sg.offsetY * k;
      g.color = items[itemIndex].color;
      g.tagged = items[itemIndex].tagged;
      g.isSpace = IsSpace(items[itemIndex].cp);
      // A break may follow the last glyph of a breaking character's cluster.
      const bool clusterEnds = n + 1 == shaped.size() || shaped[n + 1].cluster != sg.cluster;
      out.push_back(std::move(g));
      breakAfter.push_back(clusterEnds && BreaksAfter(items[itemIndex].cp));
    }
    i = j;
  }
}

// Trailing spaces are not counted, so they do not shift centred or right-aligned lines; a line of
// spaces alone has width 0.
float LineWidth(const std::vector<LaidGlyph>& glyphs, size_t first, size_t count) {
  size_t last = first + count;
  while (last > first && glyphs[last - 1].isSpace) --last;
  float w = 0.f;
  for (size_t i = first; i < last; ++i) w += glyphs[i].advance;
  return w;
}

}  // namespace

bool IsRightToLeft(char32_t c) {
  return InRange(c, 0x0590, 0x08FF) || InRange(c, 0xFB1D, 0xFDFF) || InRange(c, 0xFE70, 0xFEFE) ||
         c == 0x200F;
}

// Bad input never fails: a wrong lead byte, truncated or overlong sequence, surrogate or value
// above 0x10FFFF yields U+FFFD and skips one byte, so decoding resumes at the next valid
// character. E2 82 AC gives 0x20AC, while the overlong C0 80 gives two replacements.
std::u32string DecodeUtf8(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
    if (len == 0 || i + static_cast<size_t>(len) > text.size()) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    char32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    bool ok = true;
    for (int k = 1; k < len; ++k) {
      const auto c = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((c & 0xC0) != 0x80) ok = false;
      cp = (cp << 6) | (c & 0x3F);
    }
    const bool overlong =
        (len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000);
    if (!ok || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(cp);
    i += static_cast<size_t>(len);
  }
  return out;
}

TextLayout LayoutText(std::string_view utf8, const TextSettings& settings) {
  TextLayout layout;
  if (!settings.font) return layout;
  std::vector<Font*> fonts{settings.font.get()};
  for (const auto& f : settings.fallbacks) {
    if (f) fonts.push_back(f.get());
  }
  for (const auto& f : settings.font->fallbacks) {
    if (f) fonts.push_back(f.get());
  }
  const Font& primary = *settings.font;
  const float k = settings.fontSize / primary.unitsPerEm();
  layout.ascent = primary.ascender() * k;
  layout.descent = -primary.descender() * k;
  layout.lineAdvance = primary.lineHeight() * k * settings.lineSpacing;

  const std::u32string text = DecodeUtf8(utf8);
  // An empty string keeps the font metrics set above but gets no lines, which Populate tests
  // before drawing.
  if (text.empty()) return layout;
  const std::vector<Item> items = ParseItems(text, settings);

  std::vector<bool> breakAfter;
  size_t start = 0;
  for (size_t i = 0; i <= items.size(); ++i) {
    const bool atEnd = i == items.size();
    const bool newline =
        !atEnd && !items[i].sprite && (items[i].cp == U'\n' || items[i].cp == U'\r');
    if (!atEnd && !newline) continue;
    const size_t first = layout.glyphs.size();
    ShapeParagraph(items, start, i, fonts, settings.fontSize, layout.ascent, layout.descent,
                   layout.glyphs, breakAfter);
    const size_t end = layout.glyphs.size();
    // Greedy breaking at the last opportunity before the width runs out.
    size_t lineStart = first;
    float x = 0.f;
    size_t lastBreak = SIZE_MAX;
    for (size_t g = first; g < end; ++g) {
      const LaidGlyph& glyph = layout.glyphs[g];
      // Spaces never start a new line, so they may hang past the edge, and g > lineStart gives
      // each line at least one glyph however narrow the box. With width 50 and advances of 10,
      // "abc defg" overflows at 'e': the line ends after the space, the next one starts at 'd',
      // and x restarts at 10.
      if (settings.wrap && !glyph.isSpace && g > lineStart &&
          x + glyph.advance > settings.wrapWidth) {
        // No break opportunity on this line, so the word is cut before this glyph; Text::Fit
        // rejects sizes where this happens.
        if (lastBreak == SIZE_MAX) layout.brokeWord = true;
        size_t next = lastBreak != SIZE_MAX ? lastBreak + 1 : g;
        layout.lines.push_back({lineStart, next - lineStart, 0.f});
        while (next < g && layout.glyphs[next].isSpace) ++next;
        lineStart = next;
        lastBreak = SIZE_MAX;
        x = 0.f;
        for (size_t r = lineStart; r < g; ++r) x += layout.glyphs[r].advance;
      }
      x += glyph.advance;
      if (breakAfter[g]) lastBreak = g;
    }
    // Pushed even when the paragraph has no glyphs, so "a\n\nb" gives three lines and a closing
    // newline adds an empty one.
    layout.lines.push_back({lineStart, end - lineStart, 0.f});
    if (!atEnd && items[i].cp == U'\r' && i + 1 < items.size() && items[i + 1].cp == U'\n') ++i;
    start = i + 1;
  }

  for (TextLine& line : layout.lines) {
    float pen = 0.f;
    for (size_t g = line.first; g < line.first + line.count; ++g) {
      // Adds the pen to the shaping offset. The pen restarts at 0 on each line, so x is relative
      // to the line's left edge, and alignment is left to the painter.
      layout.glyphs[g].x += pen;
      pen += layout.glyphs[g].advance;
    }
    line.width = LineWidth(layout.glyphs, line.first, line.count);
    layout.width = std::max(layout.width, line.width);
  }
  const float n = static_cast<float>(layout.lines.size());
  layout.height = layout.ascent + layout.descent + (n - 1.f) * layout.lineAdvance;
  return layout;
}

}  // namespace rampline::engine::ui
