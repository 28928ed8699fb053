#pragma once
// One category rule of an output configuration: which severities and priorities the
// code under a dotted name may log.
#include <cstdint>
#include <string>

#include "framework/core/Severity.h"

namespace Talvane::FilteredLogger {

struct CategoryConfig {
  std::string category;  // matched exactly against one prefix of the caller's dotted name
  Severity logTypeFilter = kAcceptAllMask;
  std::uint32_t minimumPriority = 0;
  bool readOnlyCategory = false;  // editing hint for the authoring tool only
};

}  // namespace Talvane::FilteredLogger
