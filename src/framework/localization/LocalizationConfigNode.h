#pragma once
// The "localization" node of the framework configuration: the languages in display
// order, the start-up language rules, per-font settings and the translation tables
// (stored as {"english": {"key": "text", ...}, ...}).
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "framework/core/ConfigNode.h"
#include "framework/localization/Language.h"

namespace Talvane::Localization {

struct FontConfiguration {
  std::string fontName;  // matched against a font's name
  float lineHeightOffset = 1.f;
  std::vector<std::string> unsupportedLanguages;

  static auto JsonFields() {
    using Serialization::Field;
    return std::make_tuple(Field("fontName", &FontConfiguration::fontName),
                           Field("lineHeightOffset", &FontConfiguration::lineHeightOffset),
                           Field("unsupportedLanguages", &FontConfiguration::unsupportedLanguages));
  }
};

struct TranslationKeyValue {
  std::string key;
  std::string value;
  static auto JsonFields() {
    using Serialization::Field;
    return std::make_tuple(Field("key", &TranslationKeyValue::key),
                           Field("value", &TranslationKeyValue::value));
  }
};

struct LanguageTranslations {
  std::string languageName;
  std::vector<TranslationKeyValue> translationKeyValues;
  static auto JsonFields() {
    using Serialization::Field;
    return std::make_tuple(
        Field("languageName", &LanguageTranslations::languageName),
        Field("translationKeyValues", &LanguageTranslations::translationKeyValues)
            .FormerKey("records"));
  }
};

// Written as one object per lower-case language name. Reading leaves it empty on
// purpose: look-ups read the document's tree directly, so big tables are never copied.
class LanguageTranslationsCollection : public Serialization::ICustomJsonSerialization {
 public:
  std::vector<LanguageTranslations> languageTranslations;  // former key "languages"

  Serialization::JsonValue Serialize() const override;
  void Deserialize(const Serialization::JsonValue& /*value*/) override {}
};

// Authoring-time import cache of the translation spreadsheet; never in the document.
struct TranslationsGoogleSheetCache {
  std::string translationsSheetUrl;
  std::string translationsSheetName;
  std::vector<LanguageTranslations> languages;
};

class LocalizationConfigNode : public ConfigNode {
 public:
  static constexpr std::string_view ConfigKey = "localization";
  static constexpr std::string_view DefaultNodeFileName = "Localization Config Node";

  LocalizationConfigNode();

  bool SupportsGoogleSheets() const override { return false; }
  bool WantsExternalUpdates() const override { return false; }
  void ReadFrom(const PropertyTree& tree) override;

  bool useSystemLanguageDetectionInEditor = false;
  // Authoring only; not read from or written to the document.
  std::string languagesSheetUrl;
  std::string languagesDocSheetName = "languages";
  std::vector<TranslationsGoogleSheetCache> translationsGoogleSheetCache;
  bool forceEditorLanguage = false;
  std::string activeEditorLanguage = "English";
  bool forceDefaultLanguage = false;
  std::string defaultLanguage = "English";
  bool returnDebugInfoInLocalizedStrings = false;
  std::vector<Language> languages;
  LanguageTranslationsCollection languageTranslationsCollection;
  std::vector<FontConfiguration> fontsConfiguration;

  static auto JsonFields() {
    using Serialization::Field;
    using N = LocalizationConfigNode;
    return std::make_tuple(
        Field("useSystemLanguageDetectionInEditor", &N::useSystemLanguageDetectionInEditor),
        Field("forceEditorLanguage", &N::forceEditorLanguage),
        Field("activeEditorLanguage", &N::activeEditorLanguage),
        Field("forceDefaultLanguage", &N::forceDefaultLanguage),
        Field("defaultLanguage", &N::defaultLanguage),
        Field("returnDebugInfoInLocalizedStrings", &N::returnDebugInfoInLocalizedStrings),
        Field("languages", &N::languages),
        Field("languageTranslationsCollection", &N::languageTranslationsCollection),
        Field("fontsConfiguration", &N::fontsConfiguration));
  }

  // Former key names still accepted when reading, as (former, current) pairs.
  static const std::vector<std::pair<std::string_view, std::string_view>>& FormerKeys();
};

// Names older documents and code still use.
using LocaleConfigNode = LocalizationConfigNode;
using LocaleDoc = TranslationsGoogleSheetCache;
using LocaleLanguageData = LanguageTranslations;
using LocaleRecord = TranslationKeyValue;

}  // namespace Talvane::Localization
