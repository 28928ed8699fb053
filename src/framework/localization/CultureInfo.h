#pragma once
// A culture by name ("en-US", "tr-TR"): what case conversion and number display of a
// language follow. The invariant culture has an empty name.
#include <string>
#include <string_view>

namespace Talvane::Localization {

class CultureInfo {
 public:
  CultureInfo() = default;  // the invariant culture
  static CultureInfo Invariant() { return {}; }
  // The culture of that name, or the invariant culture for a malformed or unknown name.
  static CultureInfo FromName(std::string_view name);
  static bool IsValidName(std::string_view name);

  const std::string& Name() const { return name_; }
  bool IsInvariant() const { return name_.empty(); }
  bool operator==(const CultureInfo&) const = default;

 private:
  explicit CultureInfo(std::string name) : name_(std::move(name)) {}
  std::string name_;
};

// The fixed culture of a language name ("German" -> "de-DE"); empty when not listed.
std::string_view CultureNameForLanguage(std::string_view languageName);

// A platform locale name in the dashed form cultures use: "de_DE.UTF-8" and ICU's
// "de_DE" give "de-DE"; "C" and "POSIX" (no culture at all) give "".
std::string DashedCultureName(std::string_view platformName);

}  // namespace Talvane::Localization
