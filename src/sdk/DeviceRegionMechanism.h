#pragma once
// The device's country for the SDK: the native utility's three-letter ISO 3166-1 code
// turned into the two-letter one over a fixed table of 126 countries; any other code
// (or none) is "US". A component on the child "DeviceRegionMechanism".
#include <string>
#include <string_view>

#include "engine/Component.h"

namespace rampline::sdk {

class DeviceRegionMechanism : public engine::Component {
 public:
  static constexpr const char* kObjectName = "DeviceRegionMechanism";
  static constexpr int kTableSize = 126;

  // "DEU" -> "DE"; "US" outside the table.
  static std::string ToTwoLetterCode(std::string_view threeLetterCode);
  static std::string GetDeviceRegion();
};

}  // namespace rampline::sdk
