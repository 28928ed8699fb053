/*
 * Loads fonts through FreeType and swaps in a default font when a text needs a character its own
 * font lacks. ValidateText asks FontHasCharacter for each UTF-16 unit and turns to DefaultFont at
 * the first gap. The default font sits in one shared slot behind a mutex and is loaded when first
 * needed.
 */
#include "framework/core/FontUtility.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <unicode/unistr.h>

#include <filesystem>
#include <mutex>

#include "framework/core/Application.h"
#include "framework/core/Log.h"

namespace Talvane::Utility {

// One library per face: FreeType libraries are not safe to share between threads.
struct Font::Face {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  ~Face() {
    // The face goes first: FT_Done_FreeType also frees the library's faces, so the other order
    // would release it twice.
    if (face != nullptr) FT_Done_Face(face);
    if (library != nullptr) FT_Done_FreeType(library);
  }
};

std::shared_ptr<Font> Font::Load(const std::string& path) {
  // Owned from the start, so a failed open still releases the library on return.
  auto face = std::make_unique<Face>();
  if (FT_Init_FreeType(&face->library) != 0 ||
      FT_New_Face(face->library, path.c_str(), 0, &face->face) != 0) {
    Log::ErrorFormat("Could not load font '{0}'", path);
    return nullptr;
  }
  // The constructor is private, which rules out make_shared.
  std::shared_ptr<Font> font(new Font());
  font->name_ = face->face->family_name != nullptr ? face->face->family_name : "";
  font->path_ = path;
  font->face_ = std::move(face);
  return font;
}

// Defined here because unique_ptr needs the complete Face to delete it.
Font::~Font() = default;

bool Font::HasCharacter(char32_t codePoint) const {
  // FreeType answers index 0 for a character without a glyph.
  return face_ && FT_Get_Char_Index(face_->face, codePoint) != 0;
}

namespace {

std::mutex& DefaultFontMutex() {
  static std::mutex mutex;
  return mutex;
}
std::shared_ptr<Font>& DefaultFontSlot() {
  static std::shared_ptr<Font> font;
  return font;
}

std::shared_ptr<Font> LoadBuiltInFont() {
  namespace fs = std::filesystem;
  std::error_code error;
  fs::path bundled = fs::path(Application::StreamingAssetsPath()) / "fonts" / "Arial.ttf";
  if (!Application::StreamingAssetsPath().empty() && fs::exists(bundled, error)) {
    return Font::Load(bundled.string());
  }
  return Font::Load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
}

}  // namespace

std::shared_ptr<Font> FontUtility::DefaultFont() {
  std::lock_guard lock(DefaultFontMutex());
  // Loading under the lock keeps two threads from both doing it. A failed load leaves the slot
  // null, so the next call tries again; setting a null font likewise brings back the built-in one.
  if (!DefaultFontSlot()) DefaultFontSlot() = LoadBuiltInFont();
  return DefaultFontSlot();
}

void FontUtility::SetDefaultFont(std::shared_ptr<Font> font) {
  std::lock_guard lock(DefaultFontMutex());
  DefaultFontSlot() = std::move(font);
}

bool FontUtility::AlwaysPresent(char32_t c) {
  switch (c) {
    case 9:
    case 10:
    case 13:
    case 127:
    case 160:
    case 8217:
      return true;
    default:
      return false;
  }
}

bool FontUtility::FontHasCharacter(const Font* font, char16_t c) {
  return AlwaysPresent(c) || (font != nullptr && font->HasCharacter(c));
}

std::shared_ptr<Font> FontUtility::ValidateText(const std::shared_ptr<Font>& sourceFont,
                                                std::string_view text) {
  icu::UnicodeString units = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  for (std::int32_t i = 0; i < units.length(); ++i) {
    char16_t c = units.charAt(i);
    // U+1F600 arrives as the units D83D and DE00; neither is a character by itself, so such
    // characters never cause the fallback.
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    if (!FontHasCharacter(sourceFont.get(), c)) {
      std::string character;
      icu::UnicodeString(c).toUTF8String(character);
      Log::WarningFormat("Unsupported character {0} ({1}) in text \"{2}\"", character,
                         static_cast<int>(c), text);
      // One gap replaces the font for the whole text. An empty text returns `sourceFont` as it is,
      // even null.
      return DefaultFont();
    }
  }
  return sourceFont;
}

}  // namespace Talvane::Utility
