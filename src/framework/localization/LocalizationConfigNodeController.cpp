/*
 * Builds the language lists and the translation table look-ups from the configuration. Load owns
 * its copies of the languages in `allLanguages`; `languagesCache` and `tables_` hold plain
 * pointers to them, which a later Load replaces.
 */
#include "framework/localization/LocalizationConfigNodeController.h"

#include "framework/core/TextUtility.h"
#include "framework/localization/Utf8Text.h"

namespace Talvane::Localization {

void LocalizationConfigNodeController::Load(Config& config) {
  configNode = config.GetNode<LocalizationConfigNode>();
  allLanguages.clear();
  languagesCache.clear();
  for (const Language& language : configNode->languages) {
    allLanguages.push_back(std::make_shared<Language>(language));
    if (language.isSupported) languagesCache.push_back(allLanguages.back().get());
  }
  localizationPropertyTree = nullptr;
  if (auto node = config.Tree()->GetPropertyTree(LocalizationConfigNode::ConfigKey)) {
    // This reads the document's tree directly, without the renaming done in ReadFrom, so the
    // former key has to be tried here as well.
    localizationPropertyTree = node->GetPropertyTree("languageTranslationsCollection");
    if (!localizationPropertyTree) localizationPropertyTree = node->GetPropertyTree("localization");
  }
  // Filled last, because TableOf by name needs `localizationPropertyTree` to be set.
  tables_.clear();
  for (const auto& language : allLanguages)
    tables_.emplace_back(language.get(), TableOf(language->name));
}

const PropertyTree* LocalizationConfigNodeController::TableOf(const ILanguage& language) const {
  for (const auto& [owner, table] : tables_) {
    // Matches by address, so a remembered null table is answered without a second look-up. A
    // language object from elsewhere is looked up by name.
    if (owner == &language) return table.get();
  }
  return TableOf(language.Name()).get();
}

// Searches unsupported languages too; callers check `isSupported` themselves if it matters.
const Language* LocalizationConfigNodeController::FindByName(std::string_view name) const {
  for (const auto& language : allLanguages) {
    if (Talvane::Utility::TextUtility::EqualsIgnoreCaseAscii(language->name, name)) return language.get();
  }
  return nullptr;
}

std::shared_ptr<PropertyTree> LocalizationConfigNodeController::TableOf(
    std::string_view languageName) const {
  if (!localizationPropertyTree) return nullptr;
  const std::string lower = AsciiLower(languageName);
  for (char c : lower) {
    if (c == '/') return nullptr;  // not a table name; the tree would read it as a path
  }
  return localizationPropertyTree->GetPropertyTree(lower);
}

}  // namespace Talvane::Localization
