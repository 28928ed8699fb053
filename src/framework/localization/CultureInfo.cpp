/*
 * Turns platform locale names and language names into dashed culture names, and builds a
 * CultureInfo only from a name that passes a shape test and an ICU look-up. DashedCultureName and
 * CultureNameForLanguage only produce text, so their results still have to go through FromName, as
 * Language::GetCultureInfo does.
 */
#include "framework/localization/CultureInfo.h"

#include <unicode/locid.h>

#include <algorithm>
#include <array>
#include <utility>

#include "framework/core/TextUtility.h"
#include "framework/localization/Utf8Text.h"

namespace Talvane::Localization {
namespace {

bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAlnum(char c) { return IsAlpha(c) || (c >= '0' && c <= '9'); }

constexpr std::array<std::pair<std::string_view, std::string_view>, 24> kCultures{{
    {"English", "en-US"},
    {"Arabic", "ar-SA"},
    {"ChineseSimplified", "zh-CN"},
    {"ChineseTraditional", "zh-HK"},
    {"Danish", "da-DK"},
    {"Dutch", "nl-NL"},
    {"Finnish", "fi-FI"},
    {"French", "fr-FR"},
    {"German", "de-DE"},
    {"Hindi", "hi-IN"},
    {"Indonesian", "id-ID"},
    {"Italian", "it-IT"},
    {"Japanese", "ja-JP"},
    {"Korean", "ko-KR"},
    {"Malay", "ms-MY"},
    {"Norwegian", "nb-NO"},
    {"Polish", "pl-PL"},
    {"Portuguese", "pt-PT"},
    {"Russian", "ru-RU"},
    {"Spanish", "es-ES"},
    {"Swedish", "sv-SE"},
    {"Thai", "th-TH"},
    {"Turkish", "tr-TR"},
    {"Vietnamese", "vi-VN"},
}};

}  // namespace

bool CultureInfo::IsValidName(std::string_view name) {
  // language (2-3 letters), then subtags of 2-8 letters or digits, joined by '-'.
  size_t i = 0;
  while (i < name.size() && IsAlpha(name[i])) ++i;
  // "en-US" stops here with i at 2; "e" and "engl" fail with 1 and 4.
  if (i < 2 || i > 3) return false;
  while (i < name.size()) {
    if (name[i] != '-') return false;
    size_t start = ++i;
    while (i < name.size() && IsAlnum(name[i])) ++i;
    // The lower limit also rejects an empty subtag, so "en-" and "en--US" fail with a length of 0.
    if (i - start < 2 || i - start > 8) return false;
  }
  // ICU accepts well-shaped names of languages it does not know, so the three-letter code decides:
  // it is empty for an unknown language.
  const icu::Locale locale(std::string(name).c_str());
  return !locale.isBogus() && locale.getISO3Language()[0] != '\0';
}

CultureInfo CultureInfo::FromName(std::string_view name) {
  if (!IsValidName(name)) return Invariant();
  return CultureInfo(std::string(name));
}

std::string DashedCultureName(std::string_view platformName) {
  // Encoding and modifier ("de_DE.UTF-8@euro") are not part of the culture.
  platformName = platformName.substr(0, platformName.find_first_of(".@"));
  // Tested after the cut, so "C.UTF-8" counts as "C" too.
  if (platformName == "C" || platformName == "POSIX") return {};
  std::string dashed(platformName);
  std::replace(dashed.begin(), dashed.end(), '_', '-');
  return dashed;
}

std::string_view CultureNameForLanguage(std::string_view languageName) {
  for (const auto& [language, culture] : kCultures) {
    if (Talvane::Utility::TextUtility::EqualsIgnoreCaseAscii(language, languageName)) return culture;
  }
  return {};
}

}  // namespace Talvane::Localization
