/*
 * Converts between UTF-8 bytes and code points. Decoding copies ASCII bytes directly and has every
 * other lead byte measured by SequenceLength before DecodeSequence assembles the bits, because the
 * latter does no checking itself. Encoding appends one code point after another and replaces those
 * without a UTF-8 form, so its output is well formed.
 */
#include "framework/core/Utf8.h"

namespace Talvane::Utility::Utf8 {

void Append(std::string& out, char32_t codePoint) {
  // A lone surrogate or a value past U+10FFFF has no UTF-8 form.
  if ((codePoint >= 0xD800 && codePoint <= 0xDFFF) || codePoint > 0x10FFFF) codePoint = 0xFFFD;
  if (codePoint < 0x80) {
    out.push_back(static_cast<char>(codePoint));
  } else if (codePoint < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (codePoint >> 6)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else if (codePoint < 0x10000) {
    // U+20AC becomes E2 82 AC: the top 4 bits go into the lead byte, then two groups of 6 bits
    // follow.
    out.push_back(static_cast<char>(0xE0 | (codePoint >> 12)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (codePoint >> 18)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (codePoint & 0x3F)));
  }
}

std::size_t SequenceLength(const unsigned char* p, std::size_t available) {
  const unsigned char lead = p[0];
  // The bound is tested before the byte is read, so a sequence cut off by the end of the text
  // gives 0 instead of a read past it.
  auto cont = [&](std::size_t i) { return i < available && (p[i] & 0xC0) == 0x80; };
  // C0 and C1 could only start overlong forms of ASCII, so the range begins at C2. They, stray
  // continuation bytes and leads above F4 fall through to the final 0.
  if (lead >= 0xC2 && lead <= 0xDF) return cont(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    // E0 9F BF would be U+07FF, which fits in two bytes; ED A0 80 on the next line would be
    // U+D800.
    if (lead == 0xE0 && p[1] < 0xA0) return 0;   // overlong
    if (lead == 0xED && p[1] >= 0xA0) return 0;  // UTF-16 surrogate
    return 3;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    if (lead == 0xF0 && p[1] < 0x90) return 0;   // overlong
    if (lead == 0xF4 && p[1] >= 0x90) return 0;  // above U+10FFFF
    return 4;
  }
  return 0;
}

char32_t DecodeSequence(const unsigned char* p, std::size_t length) {
  switch (length) {
    case 2:
      return (char32_t(p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    case 3:
      return (char32_t(p[0] & 0x0F) << 12) | (char32_t(p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    case 4:
      return (char32_t(p[0] & 0x07) << 18) | (char32_t(p[1] & 0x3F) << 12) |
             (char32_t(p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    default:
      return p[0];
  }
}

std::u32string Decode(std::string_view text) {
  std::u32string out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  for (std::size_t i = 0; i < n;) {
    if (s[i] < 0x80) {
      out.push_back(s[i]);
      ++i;
      continue;
    }
    const std::size_t length = SequenceLength(s + i, n - i);
    if (length == 0) {
      // Only one byte is skipped, so decoding resumes at the next possible lead: E2 82 41 gives
      // two U+FFFD and then 'A'.
      out.push_back(U'\uFFFD');
      ++i;
      continue;
    }
    out.push_back(DecodeSequence(s + i, length));
    i += length;
  }
  return out;
}

std::string Encode(std::u32string_view codePoints) {
  std::string out;
  out.reserve(codePoints.size() * 2);
  for (char32_t cp : codePoints) Append(out, cp);
  return out;
}

}  // namespace Talvane::Utility::Utf8
