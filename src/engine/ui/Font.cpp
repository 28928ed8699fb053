/*
 * Opens a font from memory or a mapped file, then uses HarfBuzz to measure and shape text and
 * FreeType to draw glyphs into a shared atlas. Both libraries read the same bytes in place, so
 * those bytes must stay put for the font's whole life. Measuring and shaping work in font units
 * and leave the atlas alone; drawing a glyph caches it and may swap the atlas for a taller one.
 * The loader at the end ties this to content paths and loads each font's fallbacks recursively,
 * refusing circular lists.
 */
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fcntl.h>
#include <hb.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/ContentError.h"

namespace rampline::engine::ui {
namespace {

constexpr int kAtlasWidth = 512;
constexpr int kFirstAtlasHeight = 256;
// Larger requests are drawn at this size and share its cache entry.
constexpr int kMaxPixelSize = 256;

// The library is created on first use and kept for the life of the process; FromData checks for
// null before using it.
FT_Library Library() {
  static FT_Library library = [] {
    FT_Library lib = nullptr;
    FT_Init_FreeType(&lib);
    return lib;
  }();
  return library;
}

}  // namespace

struct Font::Impl {
  FT_Face face = nullptr;
  hb_font_t* hb = nullptr;
  int pixelSize = 0;
  // Either handle may still be null when FromData gave up halfway.
  ~Impl() {
    if (hb) hb_font_destroy(hb);
    if (face) FT_Done_Face(face);
  }
};

// Defined here because destroying impl_ needs the complete Impl. Members go in reverse order of
// declaration, so impl_ closes the face before bytes_ or mapping_ releases the data it reads.
Font::~Font() = default;

std::shared_ptr<Font> Font::FromBytes(std::string bytes, std::string name, std::string* error) {
  std::shared_ptr<Font> font(new Font());
  font->name_ = std::move(name);
  font->bytes_ = std::move(bytes);
  // Taken only after the move: a short string keeps its characters inside the object, so a pointer
  // from the argument would dangle.
  font->data_ = font->bytes_.data();
  font->size_ = font->bytes_.size();
  return FromData(std::move(font), error);
}

std::shared_ptr<Font> Font::FromFile(const std::filesystem::path& file, std::string name,
                                     std::string* error) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  struct stat info {};
  // An empty file is refused here because mmap does not accept a zero length.
  if (fd < 0 || ::fstat(fd, &info) != 0 || info.st_size <= 0) {
    if (fd >= 0) ::close(fd);
    if (error) *error = "cannot be read";
    return nullptr;
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  // The mapping outlives the descriptor, which can be closed at once whether or not mmap
  // succeeded.
  void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  ::close(fd);
  if (mapped == MAP_FAILED) {
    if (error) *error = "cannot be read";
    return nullptr;
  }
  std::shared_ptr<Font> font(new Font());
  font->name_ = std::move(name);
  // From here the font owns the mapping, so a failure in FromData unmaps it too. The deleter
  // carries the size because munmap needs it.
  font->mapping_ = std::shared_ptr<const void>(
      mapped, [size](const void* p) { ::munmap(const_cast<void*>(p), size); });
  font->data_ = static_cast<const char*>(mapped);
  font->size_ = size;
  return FromData(std::move(font), error);
}

// Shared last step of both factories; expects data_ and size_ to be set. On failure the font
// passed in is dropped along with whatever was opened.
std::shared_ptr<Font> Font::FromData(std::shared_ptr<Font> font, std::string* error) {
  font->impl_ = std::make_unique<Impl>();
  const auto* data = reinterpret_cast<const FT_Byte*>(font->data_);
  // The order matters: the scalable test reads the face, so it may run only once the face has
  // opened.
  if (!Library() ||
      FT_New_Memory_Face(Library(), data, static_cast<FT_Long>(font->size_), 0,
                         &font->impl_->face) != 0 ||
      !FT_IS_SCALABLE(font->impl_->face)) {
    if (error) *error = "not a scalable font";
    return nullptr;
  }
  FT_Face face = font->impl_->face;
  // The blob only borrows the bytes: read-only mode makes no copy, and there is no destroy
  // callback.
  hb_blob_t* blob = hb_blob_create(font->data_, static_cast<unsigned>(font->size_),
                                   HB_MEMORY_MODE_READONLY, nullptr, nullptr);
  hb_face_t* hbFace = hb_face_create(blob, 0);
  font->impl_->hb = hb_font_create(hbFace);
  // The HarfBuzz font holds its own reference to the face, and the face to the blob, so dropping
  // ours leaves impl_->hb as the only owner.
  hb_face_destroy(hbFace);
  hb_blob_destroy(blob);
  const int upem = face->units_per_EM > 0 ? face->units_per_EM : 1000;
  // A scale equal to the em makes HarfBuzz answer in font units, independent of the pixel size set
  // on the FreeType face. The 1000 above keeps later divisions by unitsPerEm_ away from zero.
  hb_font_set_scale(font->impl_->hb, upem, upem);
  font->unitsPerEm_ = static_cast<float>(upem);
  font->ascender_ = static_cast<float>(face->ascender);
  font->descender_ = static_cast<float>(face->descender);
  font->lineHeight_ = static_cast<float>(face->height);
  font->atlas_ = std::make_shared<Texture>(
      kAtlasWidth, kFirstAtlasHeight,
      std::vector<uint8_t>(static_cast<size_t>(kAtlasWidth) * kFirstAtlasHeight * 4, 0));
  font->atlas_->name = "glyphs of " + font->name_;
  return font;
}

uint32_t Font::GlyphIndex(char32_t codePoint) const {
  return FT_Get_Char_Index(impl_->face, static_cast<FT_ULong>(codePoint));
}

// Index 0 is the font's missing-glyph shape, so it counts as absent.
bool Font::HasGlyph(char32_t codePoint) const { return GlyphIndex(codePoint) != 0; }

// Ignores kerning and ligatures, which only Shape applies; a missing glyph gives 0. With 2048
// units per em, an advance of 1024 at size 20 gives 1024 * 20 / 2048 = 10.
float Font::Advance(char32_t codePoint, float size) const {
  hb_codepoint_t glyph = 0;
  if (!hb_font_get_nominal_glyph(impl_->hb, codePoint, &glyph)) return 0.f;
  return static_cast<float>(hb_font_get_glyph_h_advance(impl_->hb, glyph)) * size / unitsPerEm_;
}

float Font::GlyphHeight(char32_t codePoint, float size) const {
  hb_codepoint_t glyph = 0;
  hb_glyph_extents_t extents{};
  if (!hb_font_get_nominal_glyph(impl_->hb, codePoint, &glyph) ||
      !hb_font_get_glyph_extents(impl_->hb, glyph, &extents)) {
    return 0.f;
  }
  // HarfBuzz measures the height downwards from the top edge, so it is negative for ordinary
  // outlines.
  return static_cast<float>(-extents.height) * size / unitsPerEm_;
}

// Appends to `out` without clearing it. Clusters count from the start of `text`, not from earlier
// glyphs in `out`.
void Font::Shape(const char32_t* text, size_t count, bool rightToLeft,
                 std::vector<ShapedGlyph>& out) const {
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf32(buffer, reinterpret_cast<const uint32_t*>(text), static_cast<int>(count), 0,
                      static_cast<int>(count));
  // Set before guessing, which fills in only what is still unset: here the script and language,
  // taken from the text.
  hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_buffer_guess_segment_properties(buffer);
  hb_shape(impl_->hb, buffer, nullptr, 0);
  unsigned n = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &n);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &n);
  for (unsigned i = 0; i < n; ++i) {
    out.push_back(
        ShapedGlyph{info[i].codepoint, info[i].cluster, static_cast<float>(pos[i].x_advance),
                    static_cast<float>(pos[i].x_offset), static_cast<float>(pos[i].y_offset)});
  }
  hb_buffer_destroy(buffer);
}

// Packs glyphs left to right on shelves with a one-pixel gap around each. From x = 1 a glyph 20
// wide moves the next to x = 22; at x = 500 it would need 521 of 512 pixels, so a new shelf starts
// above the tallest glyph of the old one. After a false result the shelf position stands, and a
// retry on a taller atlas continues from it.
bool Font::Place(int w, int h, int& x, int& y) {
  if (shelfX_ + w + 1 > atlas_->width) {
    shelfY_ += shelfHeight_ + 1;
    shelfX_ = 1;
    shelfHeight_ = 0;
  }
  if (shelfY_ + h + 1 > atlas_->height || w + 2 > atlas_->width) return false;
  x = shelfX_;
  y = shelfY_;
  shelfX_ += w + 1;
  shelfHeight_ = std::max(shelfHeight_, h);
  return true;
}

void Font::GrowAtlas() {
  // A new texture object, so a renderer that keyed the old one by id uploads afresh;
  // the existing rows keep their pixel places (rows grow upwards).
  auto bigger = std::make_shared<Texture>(atlas_->width, atlas_->height * 2,
                                          std::vector<uint8_t>(atlas_->rgba.size() * 2, 0));
  // The width never changes, so the old rows are exactly the first half of the new buffer and one
  // copy moves them all.
  std::memcpy(bigger->rgba.data(), atlas_->rgba.data(), atlas_->rgba.size());
  bigger->name = atlas_->name;
  atlas_ = std::move(bigger);
}

// The returned reference stays valid as more glyphs are added, since map entries do not move.
// Pixel places stay valid too, but fractions of the atlas height do not once it grows.
const GlyphImage& Font::Glyph(uint32_t glyph, int pixelSize) {
  pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
  const auto key = std::make_pair(glyph, pixelSize);
  if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;
  GlyphImage image;
  FT_Face face = impl_->face;
  // The pixel size is state of the face, shared by all its glyphs, so it is set again only when it
  // differs from the last one used.
  if (impl_->pixelSize != pixelSize) {
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    impl_->pixelSize = pixelSize;
  }
  // The bitmap belongs to the face and the next load overwrites it, so it is copied out below.
  if (FT_Load_Glyph(face, glyph, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) == 0 &&
      face->glyph->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
    const FT_Bitmap& bm = face->glyph->bitmap;
    image.width = static_cast<int>(bm.width);
    image.height = static_cast<int>(bm.rows);
    image.left = face->glyph->bitmap_left;
    image.top = face->glyph->bitmap_top;
    if (image.width > 0 && image.height > 0) {
      int x = 0, y = 0;
      while (!Place(image.width, image.height, x, y)) {
        if (atlas_->height >= 8192) {  // absurd sizes: draw nothing rather than grow forever
          image.width = image.height = 0;
          break;
        }
        GrowAtlas();
      }
      if (image.width > 0) {
        image.atlasX = x;
        image.atlasY = y;
        // FreeType rows run top-down; the atlas rows bottom-up.
        for (int row = 0; row < image.height; ++row) {
          // Rows are stepped by pitch because it can differ from the width. With y = 1 and height
          // 10, row 0 lands on atlas row 10 and row 9 on row 1.
          const uint8_t* src = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
          const int dstRow = y + image.height - 1 - row;
          uint8_t* dst = atlas_->rgba.data() +
                         (static_cast<size_t>(dstRow) * static_cast<size_t>(atlas_->width) +
                          static_cast<size_t>(x)) *
                             4;
          for (int col = 0; col < image.width; ++col) {
            // White with the coverage in alpha: the atlas holds shapes only, no colour.
            dst[col * 4 + 0] = 255;
            dst[col * 4 + 1] = 255;
            dst[col * 4 + 2] = 255;
            dst[col * 4 + 3] = src[col];
          }
        }
        atlas_->MarkChanged();
      }
    }
  }
  // Blank glyphs such as a space, and ones that failed to load, are cached too with zero size, so
  // they are not tried again.
  return glyphs_.emplace(key, image).first->second;
}

namespace {

using Json = nlohmann::json;

// "fonts/X.ttf" -> "fonts/X.font.json": the font's own settings, beside it.
std::string SettingsPathFor(const std::string& fontPath) {
  const size_t slash = fontPath.find_last_of('/');
  const size_t dot = fontPath.find_last_of('.');
  // A dot before the last slash belongs to a folder: "fonts.v2/X" becomes "fonts.v2/X.font.json".
  const size_t stem = dot == std::string::npos || (slash != std::string::npos && dot < slash)
                          ? fontPath.size()
                          : dot;
  return fontPath.substr(0, stem) + ".font.json";
}

// The fallback list a font's settings name, {"fallbacks": ["fonts/Y.ttf", ...]}: the
// fonts that draw what this one lacks, as a font asset carries them (the UI's Latin
// font hands Japanese to a font that has it). Fonts being loaded on this thread, to
// refuse a list that leads back to itself.
thread_local std::vector<std::string> t_loading;

// Keeps a path on the list for one scope, so an exception thrown by a nested load removes it as
// well. A copy would pop twice, hence none is allowed.
struct LoadingMark {
  explicit LoadingMark(const std::string& path) { t_loading.push_back(path); }
  ~LoadingMark() { t_loading.pop_back(); }
  LoadingMark(const LoadingMark&) = delete;
  LoadingMark& operator=(const LoadingMark&) = delete;
};

void LoadFallbacks(Font& font, const std::string& path, Assets& assets) {
  const std::string settingsPath = SettingsPathFor(path);
  // Settings are optional, and so is the list inside them; a list that is present must be well
  // formed.
  if (!assets.Exists(settingsPath)) return;
  Json settings;
  try {
    settings = Json::parse(assets.ReadText(settingsPath));
  } catch (const Json::exception& e) {
    throw ContentError(settingsPath, "$", std::string("not JSON: ") + e.what());
  }
  if (!settings.is_object()) throw ContentError(settingsPath, "$", "expected an object");
  const auto list = settings.find("fallbacks");
  if (list == settings.end()) return;
  if (!list->is_array()) throw ContentError(settingsPath, "$.fallbacks", "expected an array");
  for (size_t i = 0; i < list->size(); ++i) {
    const std::string at = "$.fallbacks[" + std::to_string(i) + "]";
    const Json& entry = (*list)[i];
    if (!entry.is_string()) throw ContentError(settingsPath, at, "expected a font path");
    const std::string fallback = entry.get<std::string>();
    // Checked before loading, or the recursion would not end. If X lists Y and Y lists X, loading
    // X marks X, then Y, and Y's entry for X is refused. Paths are compared as written.
    if (std::find(t_loading.begin(), t_loading.end(), fallback) != t_loading.end()) {
      throw ContentError(settingsPath, at, "'" + fallback + "' leads back to itself");
    }
    font.fallbacks.push_back(assets.Load<Font>(fallback));
  }
}

}  // namespace

void RegisterFontLoader() {
  AssetLoaders::Register<Font>([](const std::string& path, Assets& assets) {
    std::string error;
    const std::optional<std::filesystem::path> file = assets.Resolve(path);
    // A path that resolves to a file is mapped; otherwise the bytes are read into memory.
    auto font = file ? Font::FromFile(*file, path, &error)
                     : Font::FromBytes(assets.ReadText(path), path, &error);
    if (!font) throw ContentError(path, "$", error);
    // Must come before the fallbacks load, so that a font naming itself is caught too.
    const LoadingMark mark(path);
    LoadFallbacks(*font, path, assets);
    return font;
  });
}

}  // namespace rampline::engine::ui
