/*
 * Turns a download address into a cache file name that is the same on each run. The address is
 * decoded from UTF-8 to UTF-16 units, the units are folded into a 32-bit hash, and that hash is
 * appended to the address's last path segment. The hash keeps apart files that share a segment
 * under different directories, unless their hashes collide. Changing any step renames entries, so
 * files already cached would no longer be found.
 */
#include "framework/assets/TemporaryResourceName.h"

#include <cstdio>
#include <limits>

namespace Talvane::Assets {

namespace {

// Calls `unit` for each UTF-16 code unit of `utf8`; stops when it answers false.
template <class F>
void ForEachUtf16Unit(std::string_view utf8, F unit) {
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto byte = static_cast<unsigned char>(utf8[i]);
    std::uint32_t code = 0xFFFD;
    std::size_t length = 1;
    std::size_t need = 0;
    std::uint32_t minimum = 0;
    if (byte < 0x80) {
      code = byte;
    } else if (byte >= 0xC2 && byte <= 0xDF) {
      code = byte & 0x1Fu, need = 1, minimum = 0x80;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
      code = byte & 0x0Fu, need = 2, minimum = 0x800;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
      code = byte & 0x07u, need = 3, minimum = 0x10000;
    }
    // A failed sequence leaves length at 1, so scanning resumes at the byte after the lead and
    // each stray continuation byte yields its own U+FFFD. The minimum rejects overlong forms: E0
    // 80 80 decodes to 0, below 0x800.
    if (need > 0) {
      bool valid = true;
      for (std::size_t k = 1; valid && k <= need; ++k) {
        if (i + k >= utf8.size()) {
          valid = false;
          break;
        }
        const auto next = static_cast<unsigned char>(utf8[i + k]);
        if ((next & 0xC0u) != 0x80u) valid = false;
        code = (code << 6) | (next & 0x3Fu);
      }
      if (valid && code >= minimum && code <= 0x10FFFF && !(code >= 0xD800 && code <= 0xDFFF)) {
        length = need + 1;
      } else {
        code = 0xFFFD;
      }
    }
    i += length;
    // Split into a surrogate pair: U+1F600 leaves 0xF600, giving D83D then DE00.
    if (code >= 0x10000) {
      code -= 0x10000;
      if (!unit(static_cast<std::uint16_t>(0xD800 + (code >> 10)))) return;
      if (!unit(static_cast<std::uint16_t>(0xDC00 + (code & 0x3FF)))) return;
    } else if (!unit(static_cast<std::uint16_t>(code))) {
      return;
    }
  }
}

}  // namespace

std::int32_t AddressHash(std::string_view utf8) {
  std::uint32_t h1 = 5381;
  std::uint32_t h2 = 5381;
  bool first = true;
  ForEachUtf16Unit(utf8, [&](std::uint16_t unit) {
    if (unit == 0) return false;
    if (first) {
      h1 = (h1 * 33u) ^ unit;
    } else {
      h2 = (h2 * 33u) ^ unit;
    }
    first = !first;
    return true;
  });
  // Unsigned arithmetic makes the wraparound well defined; signed overflow would not be.
  const std::uint32_t hash = h1 + h2 * 1566083941u;
  return static_cast<std::int32_t>(hash);
}

std::string AbsoluteHashText(std::int32_t hash) {
  // Negating the minimum would overflow, as +2147483648 does not fit in 32 bits.
  if (hash == std::numeric_limits<std::int32_t>::min()) return std::to_string(hash);
  return std::to_string(hash < 0 ? -hash : hash);
}

std::string TemporaryResourceName(std::string_view url) {
  std::string_view name = url.substr(0, url.find('\0'));
  const std::size_t separator = name.find_last_of("/\\");
  if (separator != std::string_view::npos) name.remove_prefix(separator + 1);
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name = name.substr(0, dot);
  std::string result = std::string(name) + "_" + AbsoluteHashText(AddressHash(url));
  if (result.size() <= kMaxTemporaryNameBytes) return result;
  // FNV-1a over the address's bytes: stable across runs and builds, so the cached file is
  // found again by the same name.
  std::uint64_t hash = 14695981039346656037ull;
  for (unsigned char byte : url) {
    hash ^= byte;
    hash *= 1099511628211ull;
  }
  // Sixteen digits and the terminator.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));
  return std::string("long_") + hex + "_" + AbsoluteHashText(AddressHash(url));
}

}  // namespace Talvane::Assets
