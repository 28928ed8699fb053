#include "privacy/SystemLocaleProvider.h"

#include <unicode/locid.h>

#include <algorithm>
#include <cctype>

#include "framework/core/TextUtility.h"
#include "platform/DeviceLocale.h"

namespace Talvane::Consent {
namespace {

struct State {
  Localization::CultureInfo culture;
  std::string region;
  bool regionSet = false;
};
State& TheState() {
  static State state;
  return state;
}

bool IsRegion(const std::string& code) {
  if (code.size() != 2 || !std::isupper(static_cast<unsigned char>(code[0])) ||
      !std::isupper(static_cast<unsigned char>(code[1]))) {
    return false;
  }
  // ICU knows the ISO 3166 regions; an unknown code has no display name of its own.
  icu::Locale locale("", code.c_str());
  icu::UnicodeString name;
  locale.getDisplayCountry(icu::Locale::getEnglish(), name);
  std::string text;
  name.toUTF8String(text);
  return !text.empty() && text != code;
}

// The runtime's current region: the country of its default locale.
std::string CurrentRegion() { return icu::Locale::getDefault().getCountry(); }

}  // namespace

void SystemLocaleProvider::Initialize() {
  State& state = TheState();
  std::optional<rampline::platform::DeviceLocaleInfo> locale = rampline::platform::DefaultLocale();
  if (!locale) {
    state.culture = Localization::CultureInfo::FromName(Utility::TextUtility::CurrentCulture());
    state.region = CurrentRegion();
    state.regionSet = true;
    return;
  }
  const bool validRegion = IsRegion(locale->country);
  state.region = validRegion ? locale->country : CurrentRegion();
  state.regionSet = true;
  // The culture library accepts any two letters as a country; a culture of a country
  // that does not exist is not one.
  const std::string full = locale->language + "-" + locale->country;
  state.culture = validRegion && Localization::CultureInfo::IsValidName(full)
                      ? Localization::CultureInfo::FromName(full)
                      : Localization::CultureInfo::FromName(locale->language);
}

const Localization::CultureInfo& SystemLocaleProvider::CultureInfo() { return TheState().culture; }

const std::string& SystemLocaleProvider::RegionInfo() {
  State& state = TheState();
  if (!state.regionSet) {
    state.region = CurrentRegion();
    state.regionSet = true;
  }
  return state.region;
}

void SystemLocaleProvider::Reset() { TheState() = State{}; }

void SystemLocaleProvider::SetCulture(const Localization::CultureInfo& culture) {
  TheState().culture = culture;
}

}  // namespace Talvane::Consent
