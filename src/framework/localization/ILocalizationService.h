#pragma once
// The localization service as its callers see it: the languages and the active one,
// translation look-ups by key, language-change observers, right-to-left display order
// and font coverage per language. The boot and the language screen call
// SetActiveLanguage; labels and text components observe and call GetString.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/CoreService.h"
#include "framework/core/Event.h"
#include "framework/localization/ILanguage.h"

namespace rampline::engine::ui {
class Font;
}

namespace Talvane::Localization {

class LocalizationConfigNode;

class ILocalizationService : public virtual ICoreServiceBase {
 public:
  // Null before a language is chosen.
  virtual const ILanguage* ActiveLanguage() const = 0;
  // Case-insensitive; null (logged once per name) for an unknown or unsupported language.
  virtual const ILanguage* GetLanguage(std::string_view name) const = 0;
  // The supported languages, in the node's order.
  virtual std::vector<const ILanguage*> GetAllLanguages() const = 0;
  virtual std::vector<std::string> GetAllLanguageNames() const = 0;

  // The translation in the active (or the given) language; a miss answers the key
  // (or, with debug info on, a diagnostic text).
  virtual std::string GetString(std::string_view key) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view languageName) const = 0;
  virtual std::string GetString(std::string_view key, const ILanguage* language) const = 0;
  virtual bool TryGetString(std::string_view key, std::string& value) const = 0;
  virtual bool TryGetString(std::string_view key, std::string_view languageName,
                            std::string& value) const = 0;
  virtual bool TryGetString(std::string_view key, const ILanguage* language,
                            std::string& value) const = 0;
  // `values` replace "{0}", "{1}", ... in the active language's text; a text whose
  // placeholders do not match the values is answered unformatted (and logged).
  virtual std::string GetStringFormat(std::string_view key,
                                      const std::vector<std::string>& values) const = 0;
  virtual bool TryGetStringFormat(std::string_view key, std::string& value,
                                  const std::vector<std::string>& values) const = 0;
  // Every translated text of a language, in stored order; empty when it or its table
  // is missing.
  virtual std::vector<std::string> GetAllStrings() const = 0;
  virtual std::vector<std::string> GetAllStrings(const ILanguage* language) const = 0;
  std::vector<std::string> GetAllLocales() const { return GetAllStrings(); }
  std::vector<std::string> GetAllLocales(std::string_view languageName) const {
    return GetAllStrings(GetLanguage(languageName));
  }

  // Null is misuse (exception policy). The name and code forms log an unknown
  // language once and keep the active one.
  virtual void SetActiveLanguage(const ILanguage* language) = 0;
  virtual void SetActiveLanguage(std::string_view languageName) = 0;
  // A platform language code (English 10, German 15, ...).
  virtual void SetActiveLanguage(int platformLanguageCode) = 0;

  // Registering twice is one registration. An observer may register or unregister
  // (itself or others) from inside OnLanguageChanged.
  virtual void RegisterILanguageChangeObserver(ILanguageChangeObserver& observer) = 0;
  virtual void UnregisterILanguageChangeObserver(ILanguageChangeObserver& observer) = 0;
  Event<const ILanguage&> LanguageChanged;

  // Right-to-left text in display order (the language argument is ignored).
  virtual std::string ApplyBiDi(std::string_view text) const = 0;
  std::string ApplyBiDi(std::string_view text, const ILanguage* /*language*/) const {
    return ApplyBiDi(text);
  }

  // Whether `font` draws every text of `language` (cached per font and language).
  virtual bool FontSupportsLanguage(const rampline::engine::ui::Font* font,
                                    const ILanguage* language) = 0;
  // `font` when it supports the language, else the default font.
  virtual std::shared_ptr<rampline::engine::ui::Font> ValidateFont(
      const std::shared_ptr<rampline::engine::ui::Font>& font, std::string_view languageName) = 0;
  virtual std::shared_ptr<rampline::engine::ui::Font> ValidateFontForCurrentLanguage(
      const std::shared_ptr<rampline::engine::ui::Font>& font) = 0;

  // The node read at start; null before Initialize.
  virtual std::shared_ptr<const LocalizationConfigNode> ConfigNode() const = 0;
};

// The service labels and text components use: the one installed here (tools and
// tests), else the framework facade's localization service; null when neither exists.
std::shared_ptr<ILocalizationService> CurrentLocalizationService();
void InstallLocalizationService(std::shared_ptr<ILocalizationService> service);

}  // namespace Talvane::Localization
