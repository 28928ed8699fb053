#pragma once
// Case conversion by culture rules and the right-to-left character test, used by the
// localization service and labels. Texts are UTF-8; the right-to-left test also takes
// UTF-16 text with positions in UTF-16 units. A culture is a name such as "tr-TR";
// an empty name means the current culture.
#include <cstddef>
#include <string>
#include <string_view>

namespace Talvane::Utility {

enum class TextCaseFormat {
  Raw = 0,
  UpperCase = 1,
  LowerCase = 2,
  SentenceCase = 3,
  TitleCase = 4
};

class TextUtility {
 public:
  // Throws ArgumentOutOfRangeException("format", "Unsupported TextCaseFormat") at once
  // for a value outside the enumeration (not through the exception policy).
  static std::string ToCase(std::string_view item, TextCaseFormat format,
                            std::string_view culture = {});
  // ' hello WORLD. how ARE you' -> 'Hello world. How are you'.
  static std::string ToSentenceCase(std::string_view item, std::string_view delimiter = ".",
                                    std::string_view culture = {});
  // Lower case by `culture`, then the first letter of each word upper case by the
  // current culture's rule.
  static std::string ToTitleCase(std::string_view item, std::string_view culture = {});
  static std::string ToUpper(std::string_view item, std::string_view culture = {});
  static std::string ToLower(std::string_view item, std::string_view culture = {});
  // Equal but for the case of ASCII letters: header names, keywords and language
  // names compare by ordinal rules, not by any culture.
  static bool EqualsIgnoreCaseAscii(std::string_view a, std::string_view b);
  // ToCase(text, caseFormat, culture); `rightToLeft` plays no part.
  static std::string GetNonWrappedVisualStringFromBdiString(std::string_view text, bool rightToLeft,
                                                            TextCaseFormat caseFormat,
                                                            std::string_view culture = {});

  // Whether any code point has bidirectional class R or AL (Unicode 6.0, up to
  // U+10B7F). A lone surrogate is reported through the exception policy and, when
  // the policy only logs, answers false.
  static bool IsAnyCharacterRightToLeft(std::u16string_view text);
  static bool IsAnyCharacterRightToLeft(std::string_view utf8Text);
  // The code point at `positionInText` (a surrogate pair read as one); false for an
  // empty text. Throws ArgumentException on a lone surrogate or a position past the end.
  static bool IsCharacterRAndAlCat(std::u16string_view text, std::size_t positionInText);
  static bool IsRightToLeftCodePoint(char32_t codePoint);

  // The culture that an empty culture name stands for (the process's locale at start).
  static std::string CurrentCulture();
  static void SetCurrentCulture(std::string culture);
};

}  // namespace Talvane::Utility
