/*
 * Gives the localization node its defaults, reads it from the configuration tree and writes its
 * translation tables. Reading goes through JSON, where values under former keys are copied to
 * their current names before the fields are filled.
 */
#include "framework/localization/LocalizationConfigNode.h"

#include "framework/localization/Utf8Text.h"

namespace Talvane::Localization {

using Serialization::JsonValue;

JsonValue LanguageTranslationsCollection::Serialize() const {
  JsonValue out = JsonValue::MakeObject();
  for (const LanguageTranslations& language : languageTranslations) {
    if (language.languageName.empty()) continue;
    JsonValue table = JsonValue::MakeObject();
    for (const TranslationKeyValue& entry : language.translationKeyValues) {
      if (!entry.key.empty()) table.Set(entry.key, entry.value);
    }
    // The lower-case name matches the look-up in LocalizationConfigNodeController::TableOf:
    // "ChineseSimplified" is stored as "chinesesimplified".
    out.Set(AsciiLower(language.languageName), std::move(table));
  }
  return out;
}

// The English entry gives the default value of `defaultLanguage` a language to match before
// anything is read.
LocalizationConfigNode::LocalizationConfigNode() {
  languages.emplace_back("English", "English", false, "en-US");
  FontConfiguration arial;
  arial.fontName = "Arial";
  arial.lineHeightOffset = 0.94873f;
  fontsConfiguration.push_back(std::move(arial));
}

const std::vector<std::pair<std::string_view, std::string_view>>&
LocalizationConfigNode::FormerKeys() {
  static const std::vector<std::pair<std::string_view, std::string_view>> keys = {
      {"overrideSystemLanguage", "forceEditorLanguage"},
      {"defaultEditorLanguage", "activeEditorLanguage"},
      {"editorActiveLanguage", "activeEditorLanguage"},
      {"forceDefaultRuntimeLanguage", "forceDefaultLanguage"},
      {"forceRuntimeLanguage", "forceDefaultLanguage"},
      {"defaultRuntimeLanguage", "defaultLanguage"},
      {"localization", "languageTranslationsCollection"},
      {"fontMetadata", "fontsConfiguration"},
  };
  return keys;
}

void LocalizationConfigNode::ReadFrom(const PropertyTree& tree) {
  JsonValue json = Serialization::FromPropertyTree(tree);
  for (const auto& [former, current] : FormerKeys()) {
    // A current key wins over its former ones. Among former keys of the same setting the first
    // listed wins: once "forceDefaultRuntimeLanguage" is copied, "forceRuntimeLanguage" is
    // skipped.
    if (json.Contains(current)) continue;
    // `old` points into `json`, so the value is copied before Set changes that object.
    if (const JsonValue* old = json.Find(former)) json.Set(current, JsonValue(*old));
  }
  Serialization::FromJsonValue(json, *this);
}

}  // namespace Talvane::Localization
