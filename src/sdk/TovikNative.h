#pragma once
// The SDK's calls on the publisher's native device utility: the device country, whether
// only the alternative mobile services run (or the local "FORCE_HMS" forces it), and
// whether the device is a tablet. Absent answers read as "unknown", false and false.
#include <string>

namespace rampline::sdk {

struct TovikNative {
  static constexpr const char* kDeviceUtilityClass = "com.ardenza.sdk.utils.DeviceUtility";
  // Three-letter ISO 3166-1 code as the device reports it; empty when unknown.
  static std::string DeviceCountryCode();
  static bool IsServicesOnlyDevice();
  static bool IsTablet();
};

}  // namespace rampline::sdk
