#include "framework/core/CryptographyUtility.h"

#include <openssl/evp.h>

#include <array>

namespace Talvane::Utility {

std::string CryptographyUtility::MD5(std::string_view input) {
  return MD5(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(input.data()),
                                           input.size()));
}

std::string CryptographyUtility::MD5(std::span<const std::uint8_t> input) {
  std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
  unsigned int length = 0;
  // EVP_Digest cannot fail for MD5 short of the process running out of memory, where
  // an empty answer compares unequal to every stored hash.
  if (EVP_Digest(input.data(), input.size(), digest.data(), &length, EVP_md5(), nullptr) != 1) {
    return {};
  }
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(length * 2);
  for (unsigned int i = 0; i < length; ++i) {
    text += kHex[digest[i] >> 4];
    text += kHex[digest[i] & 0x0f];
  }
  return text;
}

}  // namespace Talvane::Utility
