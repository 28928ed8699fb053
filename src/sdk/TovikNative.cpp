/*
 * Each call asks the native device utility class through the bridge and converts the answer to a
 * C++ type; no result is kept, so every call asks again.
 */
#include "sdk/TovikNative.h"

#include <algorithm>
#include <cctype>

#include "platform/NativeBridge.h"
#include "sdk/Tovik.h"

namespace rampline::sdk {

std::string TovikNative::DeviceCountryCode() {
  return platform::AsString(platform::NativeClasses::CallStatic(kDeviceUtilityClass, "getCountryCode"));
}

bool TovikNative::IsServicesOnlyDevice() {
  std::string forced = Tovik::GetLocalParameter("FORCE_HMS");
  std::transform(forced.begin(), forced.end(), forced.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // The local parameter can force the answer on but not off: with "FALSE" the device itself still
  // decides.
  if (forced == "true") return true;
  return platform::AsBool(platform::NativeClasses::CallStatic(kDeviceUtilityClass, "isServicesOnly"));
}

bool TovikNative::IsTablet() {
  return platform::AsBool(platform::NativeClasses::CallStatic(kDeviceUtilityClass, "isTablet"));
}

}  // namespace rampline::sdk
