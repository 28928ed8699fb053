/*
 * Builds a request address by keeping the service address's scheme, authority, query and fragment
 * and swapping its path for the given one.
 */
#include "framework/crosspromo/plimo/PlimoRecords.h"

namespace Talvane::CrossPromo::Plimo {

std::string ServiceAddress(const std::string& serviceUrl, const std::string& path) {
  const auto schemeEnd = serviceUrl.find("://");
  const std::size_t authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
  // With no path, query or fragment this is npos, and substr then keeps the whole address.
  const auto authorityEnd = serviceUrl.find_first_of("/?#", authorityStart);
  std::string address = serviceUrl.substr(0, authorityEnd) + "/" + path;
  // Only the path is replaced: the address's query and fragment stay.
  if (authorityEnd != std::string::npos) {
    const auto queryStart = serviceUrl.find_first_of("?#", authorityEnd);
    if (queryStart != std::string::npos) address += serviceUrl.substr(queryStart);
  }
  return address;
}

}  // namespace Talvane::CrossPromo::Plimo
