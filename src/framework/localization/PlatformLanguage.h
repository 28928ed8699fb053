#pragma once
// The platform's language names (what automatic detection reports, "English", "German",
// ...) with their numeric codes, and the host's language read from its locale.
#include <functional>
#include <string>
#include <string_view>

namespace Talvane::Localization {

// Afrikaans 0 ... ChineseTraditional 41, Unknown 42; "Unknown" outside the table.
std::string PlatformLanguageName(int code);
// The language name of a locale such as "de_DE.UTF-8", "pt-BR" or "zh_TW"; "Unknown"
// when the language is not in the table.
std::string PlatformLanguageFromLocale(std::string_view locale);

class SystemLanguage {
 public:
  // The host's language: the installed source, else LC_ALL, LC_MESSAGES, LANG.
  static std::string Current();
  // The platform layer (or a test) supplies the device's language; empty restores
  // the environment.
  static void SetSource(std::function<std::string()> source);
};

}  // namespace Talvane::Localization
