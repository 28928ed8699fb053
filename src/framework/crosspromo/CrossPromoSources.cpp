// Where the consent answers and the application metadata come from.
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <string_view>

#include "framework/core/Core.h"
#include "framework/crosspromo/IAdConsentSource.h"
#include "framework/crosspromo/IApplicationMetadataSource.h"
#include "platform/ApplicationInfo.h"

namespace Talvane::CrossPromo {
namespace {

// A function-local static is built on first use, and thread-safely, so callers running during
// static initialization still get a valid mutex.
std::mutex& SourcesMutex() {
  static std::mutex mutex;
  return mutex;
}
// Hands out the slot itself by reference, so hold SourcesMutex for as long as it is read or
// assigned.
std::shared_ptr<IAdConsentSource>& InstalledConsent() {
  static std::shared_ptr<IAdConsentSource> source;
  return source;
}
std::shared_ptr<IApplicationMetadataSource>& InstalledMetadata() {
  static std::shared_ptr<IApplicationMetadataSource> source;
  return source;
}

// "de_DE.UTF-8" -> ("de", "DE"); either part empty when absent.
std::pair<std::string, std::string> SplitLocale(std::string_view locale) {
  // The codeset or modifier goes first; otherwise "de_DE.UTF-8" would leave "DE.UTF-8" as the
  // region, which fails the two-letter test below.
  const auto cut = locale.find_first_of(".@");
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);
  std::string language, region;
  const auto separator = locale.find_first_of("_-");
  // Without a separator the count is npos, so the whole text becomes the language.
  language = std::string(locale.substr(0, separator));
  if (separator != std::string_view::npos) region = std::string(locale.substr(separator + 1));
  // Exactly two letters pass: "C" and "POSIX" give no language, and "zh_Hant_TW" keeps "zh" but
  // loses its region "Hant_TW".
  auto isLetters = [](const std::string& text) {
    if (text.size() != 2) return false;
    for (char c : text) {
      if (!std::isalpha(static_cast<unsigned char>(c))) return false;
    }
    return true;
  };
  if (!isLetters(language)) language.clear();
  if (!isLetters(region)) region.clear();
  for (char& c : language) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (char& c : region) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return {language, region};
}

// The first variable with a usable language wins and brings its own region, even an empty one.
// LC_ALL=C with LANG=fr_FR.UTF-8 gives ("fr", "FR"); LC_ALL=de with LANG=de_AT gives ("de", "").
std::pair<std::string, std::string> HostLocale() {
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    auto parts = SplitLocale(value);
    if (!parts.first.empty()) return parts;
  }
  return {"", ""};
}

}  // namespace

std::shared_ptr<IAdConsentSource> GetAdConsentSource() {
  // Asked before the lock is taken, so the facade's lookup never runs under SourcesMutex.
  if (auto service = Core::GetService<IAdConsentSource>()) return service;
  std::lock_guard lock(SourcesMutex());
  return InstalledConsent();
}

void SetAdConsentSource(std::shared_ptr<IAdConsentSource> source) {
  std::lock_guard lock(SourcesMutex());
  InstalledConsent() = std::move(source);
}

std::shared_ptr<IApplicationMetadataSource> GetApplicationMetadataSource() {
  if (auto service = Core::GetService<IApplicationMetadataSource>()) return service;
  std::lock_guard lock(SourcesMutex());
  // Filled under the lock, so concurrent first callers share one instance; after a null is
  // installed, the next call makes a new default.
  if (!InstalledMetadata()) InstalledMetadata() = std::make_shared<PlatformApplicationMetadata>();
  return InstalledMetadata();
}

void SetApplicationMetadataSource(std::shared_ptr<IApplicationMetadataSource> source) {
  std::lock_guard lock(SourcesMutex());
  InstalledMetadata() = std::move(source);
}

std::string PlatformApplicationMetadata::StoreApplicationIdentifier() const {
  return rampline::platform::ApplicationIdentifier();
}

std::string PlatformApplicationMetadata::PackageIdentifier() const {
  return rampline::platform::ApplicationIdentifier();
}

std::string PlatformApplicationMetadata::RegionCode() const {
  auto region = HostLocale().second;
  // Falls back separately from the language: a locale of just "de" answers "de" and "US".
  return region.empty() ? "US" : region;
}

std::string PlatformApplicationMetadata::LanguageCode() const {
  auto language = HostLocale().first;
  return language.empty() ? "en" : language;
}

}  // namespace Talvane::CrossPromo
