/*
 * Keeps one shared default font and answers whether a font can draw a character or goes by a
 * configured name. The default sits in a function-local slot behind a mutex: DefaultFont fills it
 * on the first load that succeeds, and SetDefaultFont replaces it. Font files are read through the
 * running engine's assets when they exist there, otherwise from the streaming-assets folder.
 */
#include "framework/localization/LocalizationFonts.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "engine/Engine.h"
#include "engine/ui/Font.h"
#include "framework/core/Application.h"
#include "framework/core/FontUtility.h"
#include "framework/core/Log.h"

namespace Talvane::Localization {
namespace {

using rampline::engine::ui::Font;

// A failed load leaves `tried` false so that a later call loads again, while `missingLogged` keeps
// those retries to one "not found" line.
struct DefaultSlot {
  std::mutex mutex;
  std::shared_ptr<Font> font;
  bool tried = false;
  bool missingLogged = false;
};
DefaultSlot& Slot() {
  static DefaultSlot slot;
  return slot;
}

std::string ReadContent(const std::string& relative) {
  if (auto* engine = rampline::engine::Engine::Current()) {
    if (engine->assets().Exists(relative)) return engine->assets().ReadText(relative);
  }
  const std::string root = Utility::Application::StreamingAssetsPath();
  if (root.empty()) return {};
  std::ifstream in(std::filesystem::path(root) / relative, std::ios::binary);
  if (!in) return {};
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Empty content gives null without a log line, so the caller decides whether a missing file
// matters: DefaultFont reports its main font but goes on without the Japanese one.
std::shared_ptr<Font> LoadFont(const std::string& relative) {
  std::string bytes = ReadContent(relative);
  if (bytes.empty()) return nullptr;
  std::string error;
  auto font = Font::FromBytes(std::move(bytes), relative, &error);
  if (!font) Log::ErrorFormat("Could not read font {0}: {1}", relative, error);
  return font;
}

}  // namespace

std::shared_ptr<Font> LocalizationFonts::DefaultFont() {
  DefaultSlot& slot = Slot();
  // Held during the load too, so two first callers cannot both build the font.
  std::lock_guard lock(slot.mutex);
  if (slot.font || slot.tried) return slot.font;
  // A private copy: its fallbacks must not change the font other texts load.
  auto font = LoadFont(kDefaultFontPath);
  if (!font) {
    if (!slot.missingLogged) {
      Log::ErrorFormat("Default font {0} not found in the content folder", kDefaultFontPath);
    }
    slot.missingLogged = true;
    return nullptr;  // tried again later: the engine may not exist yet
  }
  if (auto japanese = LoadFont(kJapaneseFontPath)) font->fallbacks.push_back(std::move(japanese));
  slot.font = std::move(font);
  slot.tried = true;
  return slot.font;
}

// Setting null empties the slot, and the next DefaultFont call loads from the content again.
void LocalizationFonts::SetDefaultFont(std::shared_ptr<Font> font) {
  DefaultSlot& slot = Slot();
  std::lock_guard lock(slot.mutex);
  slot.font = std::move(font);
  slot.tried = slot.font != nullptr;
}

bool LocalizationFonts::FontHasCharacter(const Font* font, char32_t c) {
  return Talvane::Utility::FontUtility::AlwaysPresent(c) || (font && font->HasGlyph(c));
}

const Font* LocalizationFonts::FontFor(const Font& font, char32_t c) {
  if (font.HasGlyph(c)) return &font;
  for (const auto& fallback : font.fallbacks) {
    if (fallback && fallback->HasGlyph(c)) return fallback.get();
  }
  return nullptr;
}

bool LocalizationFonts::NameMatches(const Font& font, std::string_view fontName) {
  if (fontName.empty()) return false;
  if (font.name() == fontName) return true;
  // A font named "fonts/DejaVuSans.ttf" is also matched by "DejaVuSans"; case counts.
  return std::filesystem::path(font.name()).stem().string() == fontName;
}

}  // namespace Talvane::Localization
