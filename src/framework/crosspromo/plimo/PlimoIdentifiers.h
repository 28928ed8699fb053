#pragma once
// The advertising identifier never reaches a log line: what the connector logs says only
// whether one came, and request bodies quoted in logs have it masked.
#include <string>

namespace Talvane::CrossPromo::Plimo {

// "received" or "none".
std::string DescribeIdentifier(const std::string& identifier);
// `text` with every occurrence of a real (non-zero) identifier replaced by "<idfa>".
std::string MaskIdentifier(std::string text, const std::string& identifier);

}  // namespace Talvane::CrossPromo::Plimo
