/*
 * Chooses the reporter variant from a text setting and remembers the latest lifetime revenue, even
 * while reporting is disabled.
 */
#include "sdk/ConversionValueReporter.h"

#include <algorithm>
#include <cctype>

namespace rampline::sdk {

std::unique_ptr<ConversionValueReporter> ConversionValueReporter::Create(
    const std::string& midCoreSetting) {
  std::string upper = midCoreSetting;
  // The unsigned char parameter matters: std::toupper is undefined for negative values other than
  // EOF.
  std::transform(upper.begin(), upper.end(), upper.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  if (upper == "TRUE") return std::make_unique<MidCoreConversionValueReporter>();
  return std::make_unique<StandardConversionValueReporter>();
}

bool ConversionValueReporter::ReportLifetimeRevenue(double lifetimeRevenue) {
  lastRevenue_ = lifetimeRevenue;
  return enabled_;
}

}  // namespace rampline::sdk
