#pragma once
// The authoring record of a configuration node that a spreadsheet can fill: which
// sheets exist and which one is preferred. Kept with the node, unused at run time.
#include <string>
#include <tuple>
#include <vector>

#include "framework/core/JsonRecord.h"

namespace Talvane::Utility {

struct GoogleSheetsCache {
  std::string url;
  std::vector<std::string> sheetsNames;
  std::vector<std::string> sheetsGuids;  // parallel to sheetsNames
  std::string preferredSheet;

  // The identifier at the preferred sheet's index; empty when unknown.
  std::string PreferredSheetGuid() const;

  static auto JsonFields() {
    using Serialization::Field;
    return std::make_tuple(Field("url", &GoogleSheetsCache::url),
                           Field("sheetsNames", &GoogleSheetsCache::sheetsNames),
                           Field("sheetsGuids", &GoogleSheetsCache::sheetsGuids),
                           Field("preferredSheet", &GoogleSheetsCache::preferredSheet));
  }
};

}  // namespace Talvane::Utility
