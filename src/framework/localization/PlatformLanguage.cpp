/*
 * Turns numeric codes and locale strings into the language names of kNames, and works out the
 * host's language. A locale is cut down to its lower-case language part, Chinese is settled by
 * region or script, and other languages are looked up in two code tables, with "Unknown" when
 * nothing matches. The host's language comes from a replaceable callback in one mutex-guarded
 * slot; without a callback, environment variables go through the same locale look-up.
 */
#include "framework/localization/PlatformLanguage.h"

#include <array>
#include <cstdlib>
#include <mutex>
#include <utility>

#include "framework/localization/Utf8Text.h"

namespace Talvane::Localization {
namespace {

// The position of a name is its numeric code, so inserting or reordering entries shifts the codes
// behind it: English is 10, Vietnamese 39. The names must also keep the spelling used in the code
// tables and the Chinese branch below.
constexpr std::array<const char*, 43> kNames = {"Afrikaans",
                                                "Arabic",
                                                "Basque",
                                                "Belarusian",
                                                "Bulgarian",
                                                "Catalan",
                                                "Chinese",
                                                "Czech",
                                                "Danish",
                                                "Dutch",
                                                "English",
                                                "Estonian",
                                                "Faroese",
                                                "Finnish",
                                                "French",
                                                "German",
                                                "Greek",
                                                "Hebrew",
                                                "Hungarian",
                                                "Icelandic",
                                                "Indonesian",
                                                "Italian",
                                                "Japanese",
                                                "Korean",
                                                "Latvian",
                                                "Lithuanian",
                                                "Norwegian",
                                                "Polish",
                                                "Portuguese",
                                                "Romanian",
                                                "Russian",
                                                "SerboCroatian",
                                                "Slovak",
                                                "Slovenian",
                                                "Spanish",
                                                "Swedish",
                                                "Thai",
                                                "Turkish",
                                                "Ukrainian",
                                                "Vietnamese",
                                                "ChineseSimplified",
                                                "ChineseTraditional",
                                                "Unknown"};

// ISO 639-1 codes of the table's languages.
constexpr std::array<std::pair<const char*, const char*>, 41> kIsoCodes{{
    {"af", "Afrikaans"},     {"ar", "Arabic"},     {"eu", "Basque"},        {"be", "Belarusian"},
    {"bg", "Bulgarian"},     {"ca", "Catalan"},    {"cs", "Czech"},         {"da", "Danish"},
    {"nl", "Dutch"},         {"en", "English"},    {"et", "Estonian"},      {"fo", "Faroese"},
    {"fi", "Finnish"},       {"fr", "French"},     {"de", "German"},        {"el", "Greek"},
    {"he", "Hebrew"},        {"iw", "Hebrew"},     {"hu", "Hungarian"},     {"is", "Icelandic"},
    {"id", "Indonesian"},    {"in", "Indonesian"}, {"it", "Italian"},       {"ja", "Japanese"},
    {"ko", "Korean"},        {"lv", "Latvian"},    {"lt", "Lithuanian"},    {"nb", "Norwegian"},
    {"nn", "Norwegian"},     {"no", "Norwegian"},  {"pl", "Polish"},        {"pt", "Portuguese"},
    {"ro", "Romanian"},      {"ru", "Russian"},    {"sh", "SerboCroatian"}, {"hr", "SerboCroatian"},
    {"sr", "SerboCroatian"}, {"sk", "Slovak"},     {"sl", "Slovenian"},     {"es", "Spanish"},
    {"sv", "Swedish"},
}};
// Searched after kIsoCodes with the same comparison. Chinese is in neither table, because "zh"
// needs the rest of the locale to pick a script.
constexpr std::array<std::pair<const char*, const char*>, 4> kMoreCodes{
    {{"th", "Thai"}, {"tr", "Turkish"}, {"uk", "Ukrainian"}, {"vi", "Vietnamese"}}};

struct SourceSlot {
  std::mutex mutex;
  std::function<std::string()> source;
};
SourceSlot& Slot() {
  static SourceSlot slot;
  return slot;
}

}  // namespace

std::string PlatformLanguageName(int code) {
  // 42 reads "Unknown" from the table; -1 or 43 is stopped here, before the cast could turn a
  // negative code into a huge index.
  if (code < 0 || code >= static_cast<int>(kNames.size())) return "Unknown";
  return kNames[static_cast<size_t>(code)];
}

std::string PlatformLanguageFromLocale(std::string_view locale) {
  const std::string lower = AsciiLower(locale);
  // The language ends at the first separator: "de_DE.UTF-8" gives "de" and "pt-BR" gives "pt".
  // Without one, end is npos and substr takes the whole string.
  const size_t end = lower.find_first_of("_-.@");
  const std::string language = lower.substr(0, end);
  if (language == "zh") {
    // Traditional script for Taiwan, Hong Kong, Macao and an explicit Hant tag.
    const std::string rest = end == std::string::npos ? "" : lower.substr(end + 1);
    // rfind at position 0 tests for a prefix, so the region must come right after the separator,
    // while "hant" may stand anywhere: "zh_TW" and "zh-Hant-SG" are traditional, plain "zh" and
    // "zh-Hans-HK" simplified.
    const bool traditional = rest.rfind("tw", 0) == 0 || rest.rfind("hk", 0) == 0 ||
                             rest.rfind("mo", 0) == 0 || rest.find("hant") != std::string::npos;
    return traditional ? "ChineseTraditional" : "ChineseSimplified";
  }
  // The whole language part must equal the code, so "fil_PH" does not pass for Finnish "fi" and
  // ends as "Unknown".
  for (const auto& [iso, name] : kIsoCodes) {
    if (language == iso) return name;
  }
  for (const auto& [iso, name] : kMoreCodes) {
    if (language == iso) return name;
  }
  return "Unknown";
}

std::string SystemLanguage::Current() {
  {
    SourceSlot& slot = Slot();
    // The lock is held while the source runs, so a source must not call Current or SetSource
    // itself: the mutex is not recursive. Its answer is returned as it is, with no check against
    // the table.
    std::lock_guard lock(slot.mutex);
    if (slot.source) return slot.source();
  }
  // The first variable that is set and not empty decides: LC_ALL="xx" yields "Unknown" even when
  // LANG names a known language.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (!value || !*value) continue;
    const std::string_view locale(value);
    // The C locale ("C", "C.UTF-8", "POSIX") speaks English: a desktop or CI machine
    // without a language setting should not count as an unknown device language.
    if (locale == "C" || locale == "POSIX" || locale.rfind("C.", 0) == 0) return "English";
    return PlatformLanguageFromLocale(value);
  }
  return "Unknown";
}

void SystemLanguage::SetSource(std::function<std::string()> source) {
  SourceSlot& slot = Slot();
  // Waits for a running source to finish before replacing it.
  std::lock_guard lock(slot.mutex);
  slot.source = std::move(source);
}

}  // namespace Talvane::Localization
