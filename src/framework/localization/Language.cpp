#include "framework/localization/Language.h"

#include "framework/core/TextUtility.h"

namespace Talvane::Localization {

std::string Language::CultureInfoName() const {
  return cultureInfoName.empty() ? DashedCultureName(Utility::TextUtility::CurrentCulture())
                                 : cultureInfoName;
}

CultureInfo Language::GetCultureInfo() const {
  if (cultureInfo_) return *cultureInfo_;
  // The device's culture is a last resort: it is the player's, not the language's, so
  // a language the fixed table knows takes its own culture first.
  std::string culture = cultureInfoName;
  if (culture.empty()) culture = std::string(CultureNameForLanguage(name));
  if (culture.empty()) culture = DashedCultureName(Utility::TextUtility::CurrentCulture());
  cultureInfo_ = CultureInfo::FromName(culture);
  return *cultureInfo_;
}

}  // namespace Talvane::Localization
