// Text layout cost: a 200-character paragraph shaped and wrapped by the UI's text
// layout, against two peers in the same run: the same text shaped by bare HarfBuzz
// and wrapped greedily at spaces (what any shaped layout pays), and the text measured
// by summing FreeType advances per character (no shaping, no wrapping), the floor.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <hb.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/ui/TextLayout.h"
#include "support/Ratios.h"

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

// Peer: HarfBuzz shaping of the whole paragraph at the same size, then lines broken at
// the last space that keeps each line inside the width.
void BM_BareHarfBuzzShapeAndWrapPeer(benchmark::State& state) {
  const std::string bytes = FontBytes();
  hb_blob_t* blob = hb_blob_create(bytes.data(), static_cast<unsigned>(bytes.size()),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* face = hb_face_create(blob, 0);
  hb_font_t* font = hb_font_create(face);
  const int scale = 28 * 64;
  hb_font_set_scale(font, scale, scale);
  const std::string text = Paragraph();
  hb_buffer_t* buffer = hb_buffer_create();
  constexpr float kWidth = 600.f;
  for (auto _ : state) {
    hb_buffer_clear_contents(buffer);
    hb_buffer_add_utf8(buffer, text.data(), static_cast<int>(text.size()), 0,
                       static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(font, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    float x = 0.f, sinceSpace = 0.f;
    int lines = 1;
    for (unsigned i = 0; i < count; ++i) {
      const float advance = static_cast<float>(positions[i].x_advance) / 64.f;
      if (text[info[i].cluster] == ' ') {
        sinceSpace = 0.f;
      } else {
        sinceSpace += advance;
      }
      x += advance;
      if (x > kWidth) {
        ++lines;
        x = sinceSpace;
      }
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(text.size()));
  hb_buffer_destroy(buffer);
  hb_font_destroy(font);
  hb_face_destroy(face);
  hb_blob_destroy(blob);
}
BENCHMARK(BM_BareHarfBuzzShapeAndWrapPeer);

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

RAMPLINE_BENCH_RATIO("text layout, 200 characters", "BM_ShapeAndWrapParagraph",
                     "BM_BareHarfBuzzShapeAndWrapPeer");
RAMPLINE_BENCH_RATIO("text layout over the advance-sum floor", "BM_ShapeAndWrapParagraph",
                     "BM_NaiveAdvanceSumPeer");

}  // namespace
