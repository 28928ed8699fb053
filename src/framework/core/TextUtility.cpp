/*
 * Changes the case of UTF-8 text by the rules of a culture, and tests text for right-to-left
 * characters. Casing decodes the text into ICU's UTF-16 form, maps it there and encodes it back;
 * ToCase picks the mapping. An empty culture argument means the process-wide current culture,
 * which is kept behind a mutex. The right-to-left tests read code points out of UTF-16 and look
 * them up in a sorted range table.
 */
#include "framework/core/TextUtility.h"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <mutex>
#include <utility>

#include "framework/core/Exceptions.h"
#include "framework/core/Utf8.h"

namespace Talvane::Utility {

namespace {

std::mutex& CultureMutex() {
  static std::mutex mutex;
  return mutex;
}
// Hands out a reference to the shared string, so the caller must hold CultureMutex while using it.
// The first call takes the name from ICU's default locale.
std::string& CurrentCultureName() {
  static std::string name = icu::Locale::getDefault().getName();
  return name;
}

// Takes the culture lock through CurrentCulture when `culture` is empty. That mutex is not
// recursive, so this must not be called with it held.
icu::Locale LocaleOf(std::string_view culture) {
  std::string name = culture.empty() ? TextUtility::CurrentCulture() : std::string(culture);
  // ICU's own locale names use underscores: "tr-TR" becomes "tr_TR".
  std::replace(name.begin(), name.end(), '-', '_');
  return icu::Locale::createFromName(name.c_str());
}

bool IsWhite(char32_t c) { return u_isUWhiteSpace(static_cast<UChar32>(c)) != 0; }

// Code points of a UTF-16 text with their unit offsets.
std::u32string CodePoints(const icu::UnicodeString& text) {
  std::u32string out;
  for (std::int32_t i = 0; i < text.length();) {
    UChar32 c = text.char32At(i);
    out.push_back(static_cast<char32_t>(c));
    // A surrogate pair takes two units and is read as one code point, so the index moves by 2 past
    // it and by 1 otherwise.
    i += U16_LENGTH(c);
  }
  return out;
}

icu::UnicodeString FromCodePoints(std::u32string_view points) {
  icu::UnicodeString out;
  for (char32_t c : points) out.append(static_cast<UChar32>(c));
  return out;
}

// Texts come in and go out as UTF-8 through the framework's one codec; ICU works on
// the UTF-16 form in between.
icu::UnicodeString FromUtf8(std::string_view utf8) { return FromCodePoints(Utf8::Decode(utf8)); }

std::string ToUtf8(const icu::UnicodeString& text) { return Utf8::Encode(CodePoints(text)); }

std::u32string Trim(std::u32string_view text) {
  std::size_t start = 0;
  std::size_t end = text.size();
  while (start < end && IsWhite(text[start])) ++start;
  while (end > start && IsWhite(text[end - 1])) --end;
  return std::u32string(text.substr(start, end - start));
}

// Both ends are inclusive. The table below must stay sorted and free of overlaps, because
// IsRightToLeftCodePoint searches it by halves.
struct Range {
  char32_t first, last;
};
// Bidirectional classes R and AL as of Unicode 6.0, up to U+10B7F.
constexpr Range kRightToLeft[] = {
    {0x05BE, 0x05BE},   {0x05C0, 0x05C0},   {0x05C3, 0x05C3},   {0x05C6, 0x05C6},
    {0x05D0, 0x05EA},   {0x05F0, 0x05F4},   {0x0608, 0x0608},   {0x060B, 0x060B},
    {0x060D, 0x060D},   {0x061B, 0x061B},   {0x061E, 0x064A},   {0x066D, 0x066F},
    {0x0671, 0x06D5},   {0x06E5, 0x06E6},   {0x06EE, 0x06EF},   {0x06FA, 0x070D},
    {0x0710, 0x0710},   {0x0712, 0x072F},   {0x074D, 0x07A5},   {0x07B1, 0x07B1},
    {0x07C0, 0x07EA},   {0x07F4, 0x07F5},   {0x07FA, 0x07FA},   {0x0800, 0x0815},
    {0x081A, 0x081A},   {0x0824, 0x0824},   {0x0828, 0x0828},   {0x0830, 0x083E},
    {0x0840, 0x0858},   {0x085E, 0x085E},   {0x200F, 0x200F},   {0xFB1D, 0xFB1D},
    {0xFB1F, 0xFB28},   {0xFB2A, 0xFB36},   {0xFB38, 0xFB3C},   {0xFB3E, 0xFB3E},
    {0xFB40, 0xFB41},   {0xFB43, 0xFB44},   {0xFB46, 0xFBC1},   {0xFBD3, 0xFD3D},
    {0xFD50, 0xFD8F},   {0xFD92, 0xFDC7},   {0xFDF0, 0xFDFC},   {0xFE70, 0xFE74},
    {0xFE76, 0xFEFC},   {0x10800, 0x10805}, {0x10808, 0x10808}, {0x1080A, 0x10835},
    {0x10837, 0x10838}, {0x1083C, 0x1083C}, {0x1083F, 0x10855}, {0x10857, 0x1085F},
    {0x10900, 0x1091B}, {0x10920, 0x10939}, {0x1093F, 0x1093F}, {0x10A00, 0x10A00},
    {0x10A10, 0x10A13}, {0x10A15, 0x10A17}, {0x10A19, 0x10A33}, {0x10A40, 0x10A47},
    {0x10A50, 0x10A58}, {0x10A60, 0x10A7F}, {0x10B00, 0x10B35}, {0x10B40, 0x10B55},
    {0x10B58, 0x10B72}, {0x10B78, 0x10B7F},
};

// Reads the code point at `i`; throws on a lone surrogate or a position past the end.
char32_t CodePointAt(std::u16string_view text, std::size_t i) {
  if (i >= text.size()) throw ArgumentOutOfRangeException("index", "Index was out of range.");
  char16_t unit = text[i];
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    if (i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // Each surrogate carries ten bits. D802 DC00 gives 0x10000 + (2 << 10) + 0 = 0x10800, the
      // start of one of the table's ranges.
      return 0x10000 + ((static_cast<char32_t>(unit) - 0xD800) << 10) +
             (static_cast<char32_t>(text[i + 1]) - 0xDC00);
    }
    throw ArgumentException("Found a high surrogate char without a following low surrogate.");
  }
  if (unit >= 0xDC00 && unit <= 0xDFFF) {
    throw ArgumentException("Found a low surrogate char without a preceding high surrogate.");
  }
  return unit;
}

}  // namespace

// Returns a copy made under the lock, so a later SetCurrentCulture can't change it in the caller's
// hands.
std::string TextUtility::CurrentCulture() {
  std::lock_guard lock(CultureMutex());
  return CurrentCultureName();
}

void TextUtility::SetCurrentCulture(std::string culture) {
  std::lock_guard lock(CultureMutex());
  CurrentCultureName() = std::move(culture);
}

// The result can be longer than the input, as "ß" becomes "SS", and it depends on the culture:
// Turkish maps "i" to a dotted capital.
std::string TextUtility::ToUpper(std::string_view item, std::string_view culture) {
  return ToUtf8(FromUtf8(item).toUpper(LocaleOf(culture)));
}

bool TextUtility::EqualsIgnoreCaseAscii(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // Only A to Z are folded, 'A' (65) to 'a' (97); bytes of non-ASCII characters must match
  // exactly. No culture is involved, so "ID" equals "id" under Turkish rules too.
  const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string TextUtility::ToLower(std::string_view item, std::string_view culture) {
  return ToUtf8(FromUtf8(item).toLower(LocaleOf(culture)));
}

std::string TextUtility::ToCase(std::string_view item, TextCaseFormat format,
                                std::string_view culture) {
  switch (format) {
    case TextCaseFormat::Raw:
      return std::string(item);
    case TextCaseFormat::UpperCase:
      return ToUpper(item, culture);
    case TextCaseFormat::LowerCase:
      return ToLower(item, culture);
    case TextCaseFormat::SentenceCase:
      return ToSentenceCase(item, ".", culture);
    case TextCaseFormat::TitleCase:
      return ToTitleCase(item, culture);
  }
  // Reached only by a value outside the enumerators, such as a number cast to the type.
  throw ArgumentOutOfRangeException("format", "Unsupported TextCaseFormat");
}

std::string TextUtility::ToTitleCase(std::string_view item, std::string_view culture) {
  // Lowercasing comes first because the title step below is told to leave the other letters alone:
  // "heLLO wORLD" turns into "hello world" and then "Hello World". `culture` governs this step,
  // the current culture the word breaks and capitals.
  icu::UnicodeString text = FromUtf8(item).toLower(LocaleOf(culture));
  icu::Locale current = LocaleOf({});
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::BreakIterator> words(
      icu::BreakIterator::createWordInstance(current, status));
  // With a null iterator, toTitle falls back on its default word boundaries, so a failure here
  // doesn't stop the conversion.
  if (U_FAILURE(status)) words.reset();
  text.toTitle(words.get(), current, U_TITLECASE_NO_LOWERCASE);
  return ToUtf8(text);
}

std::string TextUtility::ToSentenceCase(std::string_view item, std::string_view delimiter,
                                        std::string_view culture) {
  if (item.empty()) return {};
  std::u32string trimmed = Trim(CodePoints(FromUtf8(item)));
  // White space around the whole text is dropped for good, so a blank text gives an empty result.
  if (trimmed.empty()) return {};
  std::u32string delim = CodePoints(FromUtf8(delimiter));
  // An empty delimiter would match at `start` each time without moving it, and the loop below
  // would never end.
  if (delim.empty()) delim = U".";
  icu::Locale locale = LocaleOf(culture);

  // "hello WORLD. foo." splits at "." into "hello WORLD", " foo" and an empty piece. The last is
  // dropped because the text ends with the delimiter, and the result is "Hello world. Foo."
  std::vector<std::u32string> pieces;
  for (std::size_t start = 0;;) {
    std::size_t at = trimmed.find(delim, start);
    if (at == std::u32string::npos) {
      pieces.push_back(trimmed.substr(start));
      break;
    }
    pieces.push_back(trimmed.substr(start, at - start));
    start = at + delim.size();
  }
  bool endsWithDelimiter = trimmed.size() >= delim.size() &&
                           trimmed.compare(trimmed.size() - delim.size(), delim.size(), delim) == 0;
  if (endsWithDelimiter) pieces.pop_back();

  icu::UnicodeString out;
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const std::u32string& piece = pieces[i];
    std::size_t first = 0;
    while (first < piece.size() && IsWhite(piece[first])) ++first;
    // The piece's leading white space is copied as it is, so " foo" becomes " Foo". A blank piece
    // adds nothing but its delimiter: "a. . b" becomes "A.. B".
    if (first < piece.size()) {
      out.append(FromCodePoints(std::u32string_view(piece).substr(0, first)));
      out.append(FromCodePoints(std::u32string_view(piece).substr(first, 1)).toUpper(locale));
      out.append(FromCodePoints(std::u32string_view(piece).substr(first + 1)).toLower(locale));
    }
    bool last = i + 1 == pieces.size();
    // Delimiters go back between pieces, and after the last one only if the text ended with one.
    if (!last || endsWithDelimiter) out.append(FromCodePoints(delim));
  }
  return ToUtf8(out);
}

std::string TextUtility::GetNonWrappedVisualStringFromBdiString(std::string_view text, bool,
                                                                TextCaseFormat caseFormat,
                                                                std::string_view culture) {
  return ToCase(text, caseFormat, culture);
}

bool TextUtility::IsRightToLeftCodePoint(char32_t c) {
  // Finds the first range that starts after `c`, which leaves the range before it as the only
  // candidate. For 0x05D5 that is 0x05D0 to 0x05EA, a match; 0x05EB gets the same range but lies
  // past its end. A code point below the whole table yields begin(), which has no predecessor to
  // look at.
  auto it = std::upper_bound(std::begin(kRightToLeft), std::end(kRightToLeft), c,
                             [](char32_t value, const Range& r) { return value < r.first; });
  return it != std::begin(kRightToLeft) && c <= std::prev(it)->last;
}

// The position counts UTF-16 units, not characters, and one that points at the second half of a
// pair throws. Empty text answers false whatever the position.
bool TextUtility::IsCharacterRAndAlCat(std::u16string_view text, std::size_t positionInText) {
  if (text.empty()) return false;
  return IsRightToLeftCodePoint(CodePointAt(text, positionInText));
}

// The scan stops at the first right-to-left character, so a broken surrogate after it goes
// unnoticed. One met before it is reported through the exception policy with the whole text, and
// the answer is false if that call returns.
bool TextUtility::IsAnyCharacterRightToLeft(std::u16string_view text) {
  if (text.empty()) return false;
  try {
    for (std::size_t i = 0; i < text.size();) {
      char32_t c = CodePointAt(text, i);
      if (IsRightToLeftCodePoint(c)) return true;
      // Code points from 0x10000 up took two units; a step of 1 would land on the low surrogate,
      // and CodePointAt would throw on well-formed text.
      i += c >= 0x10000 ? 2 : 1;
    }
  } catch (const ArgumentException& failure) {
    std::string dump;
    for (char16_t unit : text) {
      // A unit prints as at most four digits plus the terminator. The dump keeps what the UTF-8
      // copy below loses, since ICU writes a lone surrogate there as U+FFFD.
      char hex[8];
      std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(unit));
      if (!dump.empty()) dump += ' ';
      dump += hex;
    }
    std::string original;
    icu::UnicodeString(text.data(), static_cast<std::int32_t>(text.size())).toUTF8String(original);
    Exceptions::Throw(FrameworkException(
        "Exception in Right-To-Left text validation.\nOriginal string:\n" + original +
        "\nHex string dump:\n" + dump + "\nInner exception:\n" + failure.what()));
  }
  return false;
}

bool TextUtility::IsAnyCharacterRightToLeft(std::string_view utf8Text) {
  if (utf8Text.empty()) return false;
  icu::UnicodeString text = FromUtf8(utf8Text);
  // The view points into `text`, which must therefore outlive the call. The length is passed along
  // because the buffer need not be null-terminated.
  return IsAnyCharacterRightToLeft(
      std::u16string_view(reinterpret_cast<const char16_t*>(text.getBuffer()),
                          static_cast<std::size_t>(text.length())));
}

}  // namespace Talvane::Utility
