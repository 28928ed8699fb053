#pragma once
// The framework's one UTF-8 codec: the JSON reader and writer check and decode
// sequences with it, the text utility and localization turn texts into code points
// and back. Malformed bytes (overlong forms, surrogates, values past U+10FFFF, cut
// sequences) are refused by SequenceLength and decode as U+FFFD in Decode.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Talvane::Utility::Utf8 {

void Append(std::string& out, char32_t codePoint);

// Length of the well-formed multi-byte sequence at p (p[0] >= 0x80, at most
// `available` bytes), or 0 when it is malformed.
std::size_t SequenceLength(const unsigned char* p, std::size_t available);

// Decodes one sequence already checked by SequenceLength.
char32_t DecodeSequence(const unsigned char* p, std::size_t length);

// Every code point of the text; each malformed byte gives one U+FFFD.
std::u32string Decode(std::string_view text);
std::string Encode(std::u32string_view codePoints);

}  // namespace Talvane::Utility::Utf8
