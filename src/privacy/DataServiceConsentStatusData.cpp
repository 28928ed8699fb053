/*
 * Checks for the data service on construction, so its absence shows before any status is used.
 */
#include "privacy/DataServiceConsentStatusData.h"

#include <stdexcept>

#include "framework/core/Core.h"

namespace Talvane::Consent {

DataServiceConsentStatusData::DataServiceConsentStatusData() {
  if (!Core::Data()) throw std::runtime_error(kNoDataService);
}

}  // namespace Talvane::Consent
