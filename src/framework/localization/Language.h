#pragma once
// A language of the "localization" configuration node, as stored in the document.
#include <optional>
#include <string>
#include <tuple>

#include "framework/core/JsonRecord.h"
#include "framework/localization/ILanguage.h"

namespace Talvane::Localization {

class Language : public ILanguage {
 public:
  std::string name;
  bool isSupported = true;
  std::string translatedName;
  bool rightToLeft = false;
  std::string cultureInfoName;

  Language() = default;
  Language(std::string languageName, std::string translated, bool rtl, std::string culture)
      : name(std::move(languageName)),
        translatedName(std::move(translated)),
        rightToLeft(rtl),
        cultureInfoName(std::move(culture)) {}
  Language(const Language& other)
      : name(other.name),
        isSupported(other.isSupported),
        translatedName(other.translatedName),
        rightToLeft(other.rightToLeft),
        cultureInfoName(other.cultureInfoName) {}
  Language& operator=(const Language& other) {
    name = other.name;
    isSupported = other.isSupported;
    translatedName = other.translatedName;
    rightToLeft = other.rightToLeft;
    cultureInfoName = other.cultureInfoName;
    cultureInfo_.reset();
    return *this;
  }

  const std::string& Name() const override { return name; }
  const std::string& TranslatedName() const override { return translatedName; }
  bool RightToLeft() const override { return rightToLeft; }
  // `cultureInfoName`, or the process's current culture (dashed, "de-DE") when that is empty.
  std::string CultureInfoName() const;
  // Cached: `cultureInfoName`; when that is empty, the fixed table's culture of the
  // language's name; failing that, the process's current culture. An unknown or
  // malformed culture gives the invariant culture.
  CultureInfo GetCultureInfo() const override;

  static auto JsonFields() {
    using Serialization::Field;
    return std::make_tuple(Field("name", &Language::name),
                           Field("isSupported", &Language::isSupported),
                           Field("translatedName", &Language::translatedName),
                           Field("rightToLeft", &Language::rightToLeft),
                           Field("cultureInfoName", &Language::cultureInfoName));
  }

 private:
  mutable std::optional<CultureInfo> cultureInfo_;
};

}  // namespace Talvane::Localization
