// Text layout cost: a 200-character paragraph shaped and wrapped by the UI's text
// layout, against the same text measured by summing FreeType advances per
// character (no shaping, no wrapping) as the floor any layout pays.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <fstream>
#include <sstream>
#include <string>

#include "engine/ui/TextLayout.h"

namespace {

using rampline::engine::ui::DecodeUtf8;
using rampline::engine::ui::Font;
using rampline::engine::ui::LayoutText;
using rampline::engine::ui::TextSettings;

const std::string kFontPath = std::string(RAMPLINE_CONTENT_DIR) + "/fonts/DejaVuSans.ttf";

// Returns the whole font file, or an empty string if it cannot be opened.
std::string FontBytes() {
  std::ifstream in(kFontPath, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string Paragraph() {
  std::string p =
      "Send the car along the ramps, collect every coin on the trail, and reach the target "
      "at the end of the course to win the stage. Upgrade tyres, power and cash bonus between "
      "attempts to go further.";
  // The sentence is 194 characters long and is padded with spaces to exactly 200. It is plain
  // ASCII, so bytes and decoded characters agree and both benchmarks count the same number of
  // items.
  p.resize(200, ' ');
  return p;
}

void BM_ShapeAndWrapParagraph(benchmark::State& state) {
  std::string error;
  TextSettings s;
  // The font is loaded once, outside the loop, so only layout is timed.
  s.font = Font::FromBytes(FontBytes(), kFontPath, &error);
  s.fontSize = 28.f;
  s.wrap = true;
  s.wrapWidth = 600.f;
  const std::string text = Paragraph();
  for (auto _ : state) {
    auto layout = LayoutText(text, s);
    benchmark::DoNotOptimize(layout.height);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ShapeAndWrapParagraph);

// Peer: advance sum per character with FreeType alone.
void BM_NaiveAdvanceSumPeer(benchmark::State& state) {
  FT_Library lib = nullptr;
  FT_Init_FreeType(&lib);
  // FreeType reads the face straight from this buffer without copying it, so bytes has to outlive
  // the face.
  const std::string bytes = FontBytes();
  FT_Face face = nullptr;
  FT_New_Memory_Face(lib, reinterpret_cast<const FT_Byte*>(bytes.data()),
                     static_cast<FT_Long>(bytes.size()), 0, &face);
  const std::u32string text = DecodeUtf8(Paragraph());
  // FT_LOAD_NO_SCALE returns advances in font units, and this turns them into pixels at size 28.
  // With 2048 units to the em, for example, an advance of 1024 becomes 14 pixels.
  const float scale = 28.f / static_cast<float>(face->units_per_EM);
  for (auto _ : state) {
    float width = 0.f;
    for (char32_t c : text) {
      FT_Fixed advance = 0;
      // A character the font lacks maps to glyph 0, whose advance is then added like any other.
      FT_Get_Advance(face, FT_Get_Char_Index(face, c), FT_LOAD_NO_SCALE, &advance);
      width += static_cast<float>(advance) * scale;
    }
    benchmark::DoNotOptimize(width);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  // The face belongs to the library and goes first.
  FT_Done_Face(face);
  FT_Done_FreeType(lib);
}
BENCHMARK(BM_NaiveAdvanceSumPeer);

}  // namespace
