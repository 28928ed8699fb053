/*
 * Lays out a string, shrinks it to its box when best fit is on, and emits it as textured quads.
 * CurrentLayout, Prepare and Populate share one path: Fit updates fitScale_, then LayoutFor
 * returns a layout at DrawnSize(), which includes that factor, so Fit has to run first. Both keep
 * their last inputs as a key and skip the work while it matches, which makes repeated calls cheap.
 * Prepare requests the glyph images at the same pixel size that Populate draws them with.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace rampline::engine::ui {

// A default font that loads is stored in `font`, so later calls return at once. When loading fails
// the result is null and the next call tries again, but the error is logged once per element.
std::shared_ptr<Font> Text::ResolvedFont() {
  if (font) return font;
  font = engine().assets().TryLoad<Font>(kDefaultFont);
  if (!font && !fontMissingLogged_) {
    fontMissingLogged_ = true;
    EngineLog::Error("Text \"" + sceneObject().name() + "\" has no font");
  }
  return font;
}

TextSettings Text::SettingsFor(float size, bool wrap, float width) {
  TextSettings s;
  s.font = ResolvedFont();
  s.fallbacks = fallbackFonts;
  s.fontSize = size;
  s.lineSpacing = lineSpacing;
  s.richText = richText;
  s.sprites = spriteAtlas;
  s.wrap = wrap;
  s.wrapWidth = width;
  return s;
}

// Wrapped and unwrapped layouts have separate slots, so measuring with preferredWidth does not
// evict a wrapped layout. The returned reference points into the slot: a later call with the same
// `wrap` and other inputs replaces its contents.
const TextLayout& Text::LayoutFor(bool wrap, float width) {
  const int slot = wrap ? 1 : 0;
  Key key{text,        ResolvedFont().get(), DrawnSize(),
          lineSpacing, wrap ? width : 0.f,   wrap,
          richText,    spriteAtlas.get(),    fallbackFonts.size()};
  if (!(key == key_[slot]) || key.font == nullptr) {
    layout_[slot] = LayoutText(text, SettingsFor(key.size, wrap, width));
    key_[slot] = std::move(key);
  }
  return layout_[slot];
}

void Text::Fit(float width, float height) {
  if (!bestFit || text.empty() || width <= 0.f || height <= 0.f) {
    fitScale_ = 1.f;
    return;
  }
  // fitScale_ is left out of this base size; otherwise each fit would start from the previous
  // result and shrink further.
  const float size = fontSize * textScale;
  FitKey key{text,
             ResolvedFont().get(),
             size,
             lineSpacing,
             width,
             height,
             wrapping,
             richText,
             spriteAtlas.get(),
             fallbackFonts.size()};
  if (key == fitKey_ && key.font) return;
  fitKey_ = std::move(key);
  // A little slack: a text exactly as wide as its box fits.
  constexpr float kSlack = 0.5f;
  // A size at which wrapping would split a word does not fit: the text shrinks instead,
  // so that a long word stays whole ("POWER" in Russian never ends a line with one letter).
  auto fits = [&](float scale) {
    // Trial layouts bypass LayoutFor so that the search does not overwrite the cached slots.
    const TextLayout layout = LayoutText(text, SettingsFor(size * scale, wrapping, width));
    return !layout.brokeWord && layout.width <= width + kSlack && layout.height <= height + kSlack;
  };
  fitScale_ = 1.f;
  if (size <= 0.f || fits(1.f)) return;
  // The largest size that fits, to a fraction of a unit: the text stays as big as it can.
  float lo = std::min(1.f, bestFitMinSize / size), hi = 1.f;
  if (!fits(lo)) {
    fitScale_ = lo;
    return;
  }
  // Bisection: `lo` is known to fit and `hi` is known not to. With size 40 and a minimum of 16 the
  // scale starts between 0.4 and 1, a gap of 24 units; seven halvings bring it to 0.1875, under
  // the 0.25 limit.
  for (int i = 0; i < 12 && (hi - lo) * size > 0.25f; ++i) {
    const float mid = 0.5f * (lo + hi);
    (fits(mid) ? lo : hi) = mid;
  }
  fitScale_ = lo;
}

float Text::FitScale() {
  const Rect r = ComputeFrame(sceneObject()).rect;
  Fit(r.width, r.height);
  return fitScale_;
}

float Text::preferredWidth() { return LayoutFor(false, 0.f).width; }

float Text::preferredHeight() { return CurrentLayout().height; }

const TextLayout& Text::CurrentLayout() {
  const Rect r = ComputeFrame(sceneObject()).rect;
  Fit(r.width, r.height);
  if (!wrapping) return LayoutFor(false, 0.f);
  return LayoutFor(true, r.width);
}

// The first matrix column is the local x axis in pixels, so its length is pixels per unit even
// under rotation: 14 units at 1.5 give 21. The minimum of 1 keeps Populate's division by the
// result valid.
int Text::PixelSize(float emUnits, const UiFrame& frame) {
  const float pixelsPerUnit = glm::length(Vec3(frame.toScreen[0]));
  return std::max(1, static_cast<int>(std::lround(emUnits * pixelsPerUnit)));
}

void Text::Prepare(const UiFrame& frame) {
  Fit(frame.rect.width, frame.rect.height);
  const TextLayout& layout = wrapping ? LayoutFor(true, frame.rect.width) : LayoutFor(false, 0.f);
  const int px = PixelSize(DrawnSize(), frame);
  for (const LaidGlyph& g : layout.glyphs) {
    if (g.font) g.font->Glyph(g.glyph, px);
  }
}

void Text::Populate(UiMeshBuilder& out, const UiFrame& frame) {
  Fit(frame.rect.width, frame.rect.height);
  const TextLayout& layout = wrapping ? LayoutFor(true, frame.rect.width) : LayoutFor(false, 0.f);
  if (layout.lines.empty()) return;
  const Rect& r = frame.rect;
  // TextAnchor counts row by row, three columns to a row: MiddleRight is 5, so column 2 and row 1.
  const int column = static_cast<int>(alignment) % 3;
  const int row = static_cast<int>(alignment) / 3;
  float top = r.y + r.height;  // top of the text block
  if (row == 1) top = r.y + (r.height + layout.height) * 0.5f;
  if (row == 2) top = r.y + layout.height;
  const float em = DrawnSize();
  const int px = PixelSize(em, frame);
  // Undoes the rounding to whole pixels. If 14 units come to 15.4 pixels, the glyphs are drawn at
  // 15, and 14 / 15 units per pixel makes them cover 14 units again.
  const float unitsPerPixel = em / static_cast<float>(px);
  const Color base = drawnColor();
  // One pass over the glyphs, moved by `offset`; a shadow pass paints every glyph
  // (sprites included) in one colour.
  auto emit = [&](Vec2 offset, const Color* only) {
    for (size_t li = 0; li < layout.lines.size(); ++li) {
      const TextLine& line = layout.lines[li];
      const float baseline =
          top - layout.ascent - static_cast<float>(li) * layout.lineAdvance + offset.y;
      // The offset is taken out again so that the shadow pass drops the same lines as the main
      // pass.
      if (overflow == Overflow::Truncate && baseline - offset.y - layout.descent < r.y - 0.01f) {
        break;
      }
      float left = r.x + offset.x;
      if (column == 1) left += (r.width - line.width) * 0.5f;
      if (column == 2) left += r.width - line.width;
      for (size_t gi = line.first; gi < line.first + line.count; ++gi) {
        const LaidGlyph& g = layout.glyphs[gi];
        // A colour tag replaces the text's colour; alpha always follows the text.
        const Color c =
            only ? *only
                 : (g.tagged ? Color{g.color.r, g.color.g, g.color.b, g.color.a * base.a} : base);
        if (g.sprite) {
          // Inline sprites keep their own colours (under the button tint).
          const Color sc = only ? *only : Color{tint().r, tint().g, tint().b, base.a};
          out.AddRect(g.sprite->texture,
                      {left + g.x, baseline + g.y, g.spriteWidth, g.spriteHeight},
                      g.sprite->uvMin(), g.sprite->uvMax(), sc);
          continue;
        }
        if (!g.font) continue;
        const GlyphImage& img = g.font->Glyph(g.glyph, px);
        if (img.width == 0 || img.height == 0) continue;
        const auto atlas = g.font->atlas();
        const float aw = static_cast<float>(atlas->width), ah = static_cast<float>(atlas->height);
        // img.top counts up from the baseline, so the bottom edge is top - height: 10 - 13 puts
        // the tail of a letter 3 pixels below it.
        const Rect quad{left + g.x + static_cast<float>(img.left) * unitsPerPixel,
                        baseline + g.y + static_cast<float>(img.top - img.height) * unitsPerPixel,
                        static_cast<float>(img.width) * unitsPerPixel,
                        static_cast<float>(img.height) * unitsPerPixel};
        out.AddRect(atlas, quad,
                    {static_cast<float>(img.atlasX) / aw, static_cast<float>(img.atlasY) / ah},
                    {static_cast<float>(img.atlasX + img.width) / aw,
                     static_cast<float>(img.atlasY + img.height) / ah},
                    c);
      }
    }
  };
  if (shadowColor.a > 0.f) {
    const Color shade{shadowColor.r, shadowColor.g, shadowColor.b, shadowColor.a * base.a};
    emit(shadowOffset, &shade);
  }
  emit(Vec2(0.f), nullptr);
}

}  // namespace rampline::engine::ui
