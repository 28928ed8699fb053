/*
 * Scans the sheet names in order, so the first match decides, even when its index has no
 * identifier.
 */
#include "framework/core/GoogleSheetsCache.h"

namespace Talvane::Utility {

std::string GoogleSheetsCache::PreferredSheetGuid() const {
  for (std::size_t i = 0; i < sheetsNames.size(); ++i) {
    if (sheetsNames[i] == preferredSheet) {
      return i < sheetsGuids.size() ? sheetsGuids[i] : std::string();
    }
  }
  return {};
}

}  // namespace Talvane::Utility
