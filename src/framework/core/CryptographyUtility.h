#pragma once
// MD5 digests as 32 lower-case hexadecimal digits (configuration hashes, cache names).
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Talvane::Utility {

class CryptographyUtility {
 public:
  // The digest of the text's UTF-8 bytes.
  static std::string MD5(std::string_view input);
  static std::string MD5(std::span<const std::uint8_t> input);
};

}  // namespace Talvane::Utility
