#pragma once
// UTF-8 to code points and back for the localization code (bidi, font scans, layout).
// Malformed bytes decode as U+FFFD, so outside text never stops a look-up.
#include <string>
#include <string_view>

namespace Talvane::Localization {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view codePoints);
void AppendUtf8(std::string& out, char32_t codePoint);
// ASCII lower case: language names compare by ordinal rules, not by culture.
std::string AsciiLower(std::string_view text);

}  // namespace Talvane::Localization
