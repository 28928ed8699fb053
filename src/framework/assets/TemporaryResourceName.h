#pragma once
// How a temporary resource's address becomes its name in the cache: the address's file
// name without extension, "_", and the decimal absolute value of the address's 32-bit
// string hash. Names from here are always one path segment.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace Talvane::Assets {

// The hash over the address's UTF-16 code units (invalid UTF-8 counts as U+FFFD per byte):
// two accumulators from 5381 stepped by ×33 XOR over alternate units, stopping at the
// first zero unit; h1 + h2 × 1566083941, all modulo 2^32, read as signed.
std::int32_t AddressHash(std::string_view utf8);
// Its absolute value in decimal; the most negative value keeps its minus sign.
std::string AbsoluteHashText(std::int32_t hash);
// "<file name without extension>_<AbsoluteHashText>". The file name is the text after the
// last "/" or "\", not percent-decoded, cut at a NUL byte. A name longer than
// kMaxTemporaryNameBytes, which with the cache's suffixes would pass the file system's
// limit on a name, is "long_<64-bit hash of the address in hex>_<AbsoluteHashText>" instead.
std::string TemporaryResourceName(std::string_view url);
inline constexpr std::size_t kMaxTemporaryNameBytes = 200;

}  // namespace Talvane::Assets
