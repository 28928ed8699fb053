#pragma once
// Stand-in for the publisher's native device utility
// ("com.ardenza.sdk.utils.DeviceUtility"): the device's country as a three-letter
// ISO 3166-1 code, whether the device runs only the alternative mobile services, and
// whether it is a tablet, all from the "device" settings ("country", "servicesOnly",
// "tablet"; defaults "USA", false, false).
namespace rampline::platform {

class DeviceUtility {
 public:
  static constexpr const char* kClassName = "com.ardenza.sdk.utils.DeviceUtility";
  static void Install();
};

}  // namespace rampline::platform
