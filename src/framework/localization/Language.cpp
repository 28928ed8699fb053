#include "framework/localization/Language.h"

#include "framework/core/TextUtility.h"

namespace Talvane::Localization {

std::string Language::CultureInfoName() const {
  return cultureInfoName.empty() ? Utility::TextUtility::CurrentCulture() : cultureInfoName;
}

CultureInfo Language::GetCultureInfo() const {
  if (cultureInfo_) return *cultureInfo_;
  std::string culture = CultureInfoName();
  if (culture.empty()) culture = std::string(CultureNameForLanguage(name));
  cultureInfo_ = CultureInfo::FromName(culture);
  return *cultureInfo_;
}

}  // namespace Talvane::Localization
