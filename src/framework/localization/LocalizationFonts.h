#pragma once
// Fonts as the localization code sees them: which characters a font (with its
// fallbacks) can draw, and the default font a text falls back to when its own font
// cannot draw it. The default is the content's DejaVu Sans with IPA Gothic behind it
// for Japanese.
#include <memory>
#include <string>
#include <string_view>

namespace rampline::engine::ui {
class Font;
}

namespace Talvane::Localization {

class LocalizationFonts {
 public:
  static constexpr const char* kDefaultFontPath = "fonts/DejaVuSans.ttf";
  static constexpr const char* kJapaneseFontPath = "fonts/IPAGothic.ttf";

  // Loaded once from the content folder (through the running engine's assets, else the
  // framework's streaming-assets folder); null with an error line when no file is found.
  static std::shared_ptr<rampline::engine::ui::Font> DefaultFont();
  static void SetDefaultFont(std::shared_ptr<rampline::engine::ui::Font> font);

  // The characters every font counts as having (`FontUtility::AlwaysPresent`);
  // otherwise the font's own glyph table answers.
  static bool FontHasCharacter(const rampline::engine::ui::Font* font, char32_t c);
  // The font itself or the first of its fallbacks that has the glyph; null if none.
  static const rampline::engine::ui::Font* FontFor(const rampline::engine::ui::Font& font,
                                                   char32_t c);
  // Whether a font is the one `fontName` names: its content path or its file stem.
  static bool NameMatches(const rampline::engine::ui::Font& font, std::string_view fontName);
};

}  // namespace Talvane::Localization
