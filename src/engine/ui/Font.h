#pragma once
// A TrueType/OpenType font: HarfBuzz shapes runs of it (positions in font units),
// FreeType rasterises its glyphs into one atlas texture per font, which grows (as
// a new texture) when full. Fonts load from content paths ("fonts/DejaVuSans.ttf").
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/Texture.h"

namespace rampline::engine::ui {

struct ShapedGlyph {
  uint32_t glyph = 0;
  uint32_t cluster = 0;  // index of the first input code point of its cluster
  float advance = 0.f;   // font units
  float offsetX = 0.f, offsetY = 0.f;
};

// A rasterised glyph in the atlas; pixel metrics at the size it was drawn for.
struct GlyphImage {
  int atlasX = 0, atlasY = 0;  // lower-left corner in the atlas, pixels
  int width = 0, height = 0;
  int left = 0;  // pen to the bitmap's left edge
  int top = 0;   // baseline to the bitmap's top edge
};

class Font {
 public:
  // Null with `error` set when the bytes are not a font.
  static std::shared_ptr<Font> FromBytes(std::string bytes, std::string name, std::string* error);
  // The font file mapped, not read: only the pages of the glyphs in use take memory,
  // which matters for the large fallback faces that most texts never reach.
  static std::shared_ptr<Font> FromFile(const std::filesystem::path& file, std::string name,
                                        std::string* error);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& name() const { return name_; }
  float unitsPerEm() const { return unitsPerEm_; }
  float ascender() const { return ascender_; }      // font units, positive
  float descender() const { return descender_; }    // font units, negative
  float lineHeight() const { return lineHeight_; }  // font units, baseline to baseline

  bool HasGlyph(char32_t codePoint) const;
  uint32_t GlyphIndex(char32_t codePoint) const;
  // Advance of one code point alone, in units of `size` (the em size).
  float Advance(char32_t codePoint, float size) const;
  // Height of the code point's outline (top to bottom), in units of `size`.
  float GlyphHeight(char32_t codePoint, float size) const;
  // Shapes `count` code points in logical order; glyphs come out left to right.
  void Shape(const char32_t* text, size_t count, bool rightToLeft,
             std::vector<ShapedGlyph>& out) const;

  // Glyphs the text lacks in this font are looked up in these, in order.
  std::vector<std::shared_ptr<Font>> fallbacks;

  // Rasterises a glyph at `pixelSize` (em size in pixels) if not cached yet.
  // May replace atlas() with a larger texture.
  const GlyphImage& Glyph(uint32_t glyph, int pixelSize);
  std::shared_ptr<const Texture> atlas() const { return atlas_; }

 private:
  struct Impl;
  Font() = default;
  void GrowAtlas();
  bool Place(int w, int h, int& x, int& y);

  static std::shared_ptr<Font> FromData(std::shared_ptr<Font> font, std::string* error);

  std::string name_;
  std::string bytes_;
  std::shared_ptr<const void> mapping_;  // FromFile: the mapped file, unmapped when it goes
  const char* data_ = nullptr;           // the face's bytes: bytes_ or the mapping
  std::size_t size_ = 0;
  std::unique_ptr<Impl> impl_;
  float unitsPerEm_ = 1000.f;
  float ascender_ = 0.f, descender_ = 0.f, lineHeight_ = 0.f;
  std::map<std::pair<uint32_t, int>, GlyphImage> glyphs_;
  std::shared_ptr<Texture> atlas_;
  int shelfX_ = 1, shelfY_ = 1, shelfHeight_ = 0;
};

void RegisterFontLoader();

}  // namespace rampline::engine::ui
