// "standins.json" as a person or a tampered data folder may leave it: the settings are either
// refused whole or read member by member with wrong types taken as absent, never more.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/StandinSettings.h"
#include "platform/TestAdNetworkSettings.h"

namespace {

using rampline::platform::SettingBool;
using rampline::platform::SettingNumber;
using rampline::platform::SettingString;
using rampline::platform::StandinSettings;

// Every member of every section, read as each kind the stand-ins ask for.
void ReadEverySection(const nlohmann::json& settings) {
  for (const auto& [name, ignored] : settings.items()) {
    const nlohmann::json section = StandinSettings::Section(name);
    for (const auto& [key, value] : section.items()) {
      (void)SettingNumber(section, key, 0.0);
      (void)SettingBool(section, key, false);
      (void)SettingString(section, key, "");
      (void)value.dump();
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  std::optional<nlohmann::json> settings = StandinSettings::Parse(text);
  if (!settings) return 0;
  StandinSettings::Set({}, *settings);
  ReadEverySection(*settings);
  (void)rampline::platform::TestAdNetworkSettings::FromJson(StandinSettings::Section("adNetwork"));
  return 0;
}
