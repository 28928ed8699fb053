#pragma once
// Font character coverage and the fallback font: a text that uses a character its font
// lacks is shown in the default font instead. Fonts are read with FreeType.
#include <memory>
#include <string>
#include <string_view>

namespace Talvane::Utility {

// A loaded font face; immutable after loading, so it may be shared.
class Font {
 public:
  // Null (with an error line) when the file cannot be read as a font.
  static std::shared_ptr<Font> Load(const std::string& path);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const std::string& Name() const { return name_; }  // the family name
  const std::string& Path() const { return path_; }
  bool HasCharacter(char32_t codePoint) const;

 private:
  Font() = default;
  struct Face;
  std::unique_ptr<Face> face_;
  std::string name_;
  std::string path_;
};

class FontUtility {
 public:
  // When none is set: the built-in "Arial.ttf" (looked for under the streaming-assets
  // "fonts" folder), else the system's DejaVu Sans.
  static std::shared_ptr<Font> DefaultFont();
  static void SetDefaultFont(std::shared_ptr<Font> font);

  // Tab, line feed, carriage return, delete, no-break space and U+2019: characters
  // layout handles itself, counted as present in every font.
  static bool AlwaysPresent(char32_t c);
  // The characters above always count as present; otherwise the font answers. A
  // missing font has no characters.
  static bool FontHasCharacter(const Font* font, char16_t c);
  // `sourceFont`, or the default font (with one warning for the first lacking character)
  // when some UTF-16 unit of the UTF-8 text is missing; surrogate units are skipped.
  static std::shared_ptr<Font> ValidateText(const std::shared_ptr<Font>& sourceFont,
                                            std::string_view text);
};

}  // namespace Talvane::Utility
