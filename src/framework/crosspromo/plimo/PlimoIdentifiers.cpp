/*
 * Keeps advertising identifiers out of log text, either by reducing one to a word or by replacing
 * it inside a longer text.
 */
#include "framework/crosspromo/plimo/PlimoIdentifiers.h"

#include "framework/crosspromo/plimo/PlimoRecords.h"

namespace Talvane::CrossPromo::Plimo {

std::string DescribeIdentifier(const std::string& identifier) {
  return identifier.empty() ? "none" : "received";
}

std::string MaskIdentifier(std::string text, const std::string& identifier) {
  // An empty identifier would match at every position, and the loop would not end.
  if (identifier.empty() || identifier == DefaultIdfa) return text;
  // Resumes 6 characters on, past the inserted "<idfa>", so a short identifier such as "a" is not
  // found again inside the replacement.
  for (auto at = text.find(identifier); at != std::string::npos;
       at = text.find(identifier, at + 6)) {
    text.replace(at, identifier.size(), "<idfa>");
  }
  return text;
}

}  // namespace Talvane::CrossPromo::Plimo
