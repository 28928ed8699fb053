#pragma once
// UTF-8 to code points and back for the localization code (bidi, font scans, layout),
// on the framework's one codec. Malformed bytes decode as U+FFFD, so outside text
// never stops a look-up.
#include <string>
#include <string_view>

#include "framework/core/Utf8.h"

namespace Talvane::Localization {

inline std::u32string DecodeUtf8(std::string_view text) { return Utility::Utf8::Decode(text); }
inline std::string EncodeUtf8(std::u32string_view codePoints) {
  return Utility::Utf8::Encode(codePoints);
}
inline void AppendUtf8(std::string& out, char32_t codePoint) {
  Utility::Utf8::Append(out, codePoint);
}
// ASCII lower case: language names compare by ordinal rules, not by culture.
std::string AsciiLower(std::string_view text);

}  // namespace Talvane::Localization
