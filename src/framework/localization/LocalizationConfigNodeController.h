#pragma once
// What the localization service reads from the configuration: the node, the languages
// (kept here so their addresses stay fixed while the service lives) and the document
// subtree with the translation tables.
#include <memory>
#include <string_view>
#include <vector>

#include "framework/core/Config.h"
#include "framework/core/PropertyTree.h"
#include "framework/localization/Language.h"
#include "framework/localization/LocalizationConfigNode.h"

namespace Talvane::Localization {

class LocalizationConfigNodeController {
 public:
  // Reads the "localization" node and its translations subtree from `config`.
  void Load(Config& config);

  std::shared_ptr<LocalizationConfigNode> configNode;
  // Every language of the node, in node order; languagesCache holds the supported ones.
  std::vector<std::shared_ptr<Language>> allLanguages;
  std::vector<const Language*> languagesCache;
  // "localization" -> "languageTranslationsCollection" (or its former key); may be null.
  std::shared_ptr<PropertyTree> localizationPropertyTree;

  // The first node language of that name (ignoring case), supported or not.
  const Language* FindByName(std::string_view name) const;
  // The table of a language (by its lower-case name), or null.
  std::shared_ptr<PropertyTree> TableOf(std::string_view languageName) const;
  // The same for a language object: the node's own languages are looked up once, at Load.
  const PropertyTree* TableOf(const ILanguage& language) const;

 private:
  std::vector<std::pair<const ILanguage*, std::shared_ptr<PropertyTree>>> tables_;
};

}  // namespace Talvane::Localization
