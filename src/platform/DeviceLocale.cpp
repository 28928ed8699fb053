/*
 * Finds the device locale from the settings or the environment and splits it into language and
 * country. DefaultLocale picks the source text, and ParseLocale turns it into codes.
 */
#include "platform/DeviceLocale.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "platform/StandinSettings.h"

namespace rampline::platform {

std::optional<DeviceLocaleInfo> ParseLocale(const std::string& text) {
  // Drops encoding and modifier first: "de_DE.UTF-8@euro" becomes "de_DE", which gives "de" and
  // "DE".
  std::string base = text.substr(0, text.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") return std::nullopt;
  DeviceLocaleInfo info;
  const std::size_t split = base.find_first_of("_-");
  info.language = base.substr(0, split);
  if (split != std::string::npos) info.country = base.substr(split + 1);
  // The lambda takes unsigned char because tolower is undefined for negative char values.
  std::transform(info.language.begin(), info.language.end(), info.language.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  std::transform(info.country.begin(), info.country.end(), info.country.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (info.language.empty()) return std::nullopt;
  return info;
}

std::optional<DeviceLocaleInfo> DefaultLocale() {
  const std::string configured = SettingString(StandinSettings::Section("device"), "locale", "");
  if (!configured.empty()) return ParseLocale(configured);
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);  // NOLINT: read once at start, main thread
    // The first non-empty variable decides alone: LC_ALL="C" gives no locale even when LANG holds
    // "de_DE".
    if (value && *value) return ParseLocale(value);
  }
  return std::nullopt;
}

}  // namespace rampline::platform
