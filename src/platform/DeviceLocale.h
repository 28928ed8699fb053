#pragma once
// The device's default locale: its language and country codes as the operating system
// reports them ("de", "DE"). The "device" stand-in settings ("locale": "de_DE") come
// first, then LC_ALL, LC_MESSAGES and LANG; none (or "C"/"POSIX") is no locale.
#include <optional>
#include <string>

namespace rampline::platform {

struct DeviceLocaleInfo {
  std::string language;  // lower case, as given; may be empty
  std::string country;   // upper case, as given; may be empty
};

std::optional<DeviceLocaleInfo> DefaultLocale();
// Splits "de_DE.UTF-8@euro", "pt-BR" or "fr"; none for an empty text, "C" or "POSIX".
std::optional<DeviceLocaleInfo> ParseLocale(const std::string& text);

}  // namespace rampline::platform
