/*
 * Builds endpoint addresses from the scheme and authority of a configured service URL.
 */
#include "framework/crosspromo/plimo/PlimoRecords.h"

namespace Talvane::CrossPromo::Plimo {

std::string ServiceAddress(const std::string& serviceUrl, const std::string& path) {
  const auto schemeEnd = serviceUrl.find("://");
  const std::size_t authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
  const auto authorityEnd = serviceUrl.find_first_of("/?#", authorityStart);
  // Without a delimiter authorityEnd is npos, and substr then keeps the whole string.
  std::string base = serviceUrl.substr(0, authorityEnd);
  return base + "/" + path;
}

}  // namespace Talvane::CrossPromo::Plimo
