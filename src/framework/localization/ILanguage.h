#pragma once
// One language the localization service offers, and the observers told when the
// active language changes (labels, text components, language buttons).
#include <string>

#include "framework/localization/CultureInfo.h"

namespace Talvane::Localization {

class ILanguage {
 public:
  virtual ~ILanguage() = default;
  // Identifier, compared case-insensitively ("English", "ChineseSimplified").
  virtual const std::string& Name() const = 0;
  // The language's own name for it, for language pickers.
  virtual const std::string& TranslatedName() const = 0;
  virtual bool RightToLeft() const = 0;
  virtual CultureInfo GetCultureInfo() const = 0;
};

// Registered with the service; called on the main thread.
class ILanguageChangeObserver {
 public:
  virtual ~ILanguageChangeObserver() = default;
  virtual void OnRegisteredToLanguageChanges() {}
  virtual void OnUnregisteredFromLanguageChanges() {}
  virtual void OnLanguageChanged(const ILanguage& language) = 0;
  // The string form; the service never calls it.
  virtual void OnLanguageChanged(const std::string& /*languageName*/) {}
};

}  // namespace Talvane::Localization
