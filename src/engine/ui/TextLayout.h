#pragma once
// Lays out one text: reads its inline tags (<sprite index=N>, <sprite name="x">,
// <color=#RRGGBB(AA)>...</color>; <b>, <i>, <u>, <s> are dropped), splits it into
// runs by font (the primary, then fallbacks for code points it lacks) and by
// direction, shapes each run, and breaks lines at spaces when wrapping. The text
// arrives in visual order: a right-to-left run is shaped in logical order and
// placed back as given.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Font.h"
#include "engine/ui/Sprite.h"

namespace rampline::engine::ui {

struct TextSettings {
  std::shared_ptr<Font> font;
  std::vector<std::shared_ptr<Font>> fallbacks;  // tried before the font's own fallbacks
  float fontSize = 14.f;                         // em size in local units
  float lineSpacing = 1.f;                       // multiple of the font's line height
  bool richText = true;
  std::shared_ptr<const SpriteAtlas> sprites;  // for <sprite> tags
  bool wrap = false;
  float wrapWidth = 0.f;
};

struct LaidGlyph {
  Font* font = nullptr;  // null for an inline sprite
  uint32_t glyph = 0;
  std::shared_ptr<Sprite> sprite;  // inline sprite, or null
  float x = 0.f;                   // glyph origin from the line's start
  float y = 0.f;                   // glyph origin above the baseline
  float advance = 0.f;
  float spriteWidth = 0.f, spriteHeight = 0.f;  // sprite box, bottom at y
  Color color;                                  // from a colour tag, when `tagged`
  bool tagged = false;
  bool isSpace = false;
};

struct TextLine {
  size_t first = 0, count = 0;  // glyph range
  float width = 0.f;            // without trailing spaces
};

struct TextLayout {
  std::vector<LaidGlyph> glyphs;
  std::vector<TextLine> lines;
  float width = 0.f;   // widest line
  float height = 0.f;  // first line's ascent to last line's descent
  float ascent = 0.f, descent = 0.f, lineAdvance = 0.f;
  bool brokeWord = false;  // a word too long for the width was split between lines
};

TextLayout LayoutText(std::string_view utf8, const TextSettings& settings);

// UTF-8 to code points; malformed bytes become U+FFFD.
std::u32string DecodeUtf8(std::string_view text);
bool IsRightToLeft(char32_t c);

}  // namespace rampline::engine::ui
