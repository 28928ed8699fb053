/*
 * Answers device questions by method name over the native bridge, with values from the "device"
 * settings or their defaults.
 */
#include "platform/DeviceUtility.h"

#include <memory>
#include <nlohmann/json.hpp>

#include "platform/NativeBridge.h"
#include "platform/StandinSettings.h"

namespace rampline::platform {
namespace {

class Statics final : public NativeObject {
 public:
  NativeValue Call(std::string_view method, const NativeArgs& args) override {
    // Fetched on every call, so no answer is cached in this object.
    const nlohmann::json section = StandinSettings::Section("device");
    if (method == "getCountryCode") return SettingString(section, "country", "USA");
    if (method == "isServicesOnly") return SettingBool(section, "servicesOnly", false);
    if (method == "isTablet") return SettingBool(section, "tablet", false);
    return NativeObject::Call(method, args);
  }
};

}  // namespace

void DeviceUtility::Install() {
  // Keeps the object already registered under this name when Install is called again.
  if (!NativeClasses::Exists(kClassName)) {
    NativeClasses::Register(kClassName, std::make_shared<Statics>());
  }
}

}  // namespace rampline::platform
