#pragma once
// Small worlds for the localization tests: a service started on a configuration given
// as JSON text (with a chosen device language), the log lines it wrote, and fonts
// from the content folder.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/EngineLog.h"
#include "engine/ui/Font.h"
#include "framework/core/Config.h"
#include "framework/core/Exceptions.h"
#include "framework/core/JsonSerialization.h"
#include "framework/localization/LocalizationService.h"
#include "framework/localization/PlatformLanguage.h"
#include "support/LogCapture.h"

namespace Talvane::Localization::testing {

using rampline::testing::LogCapture;

inline std::shared_ptr<Config> ConfigFromJson(const std::string& json) {
  return std::make_shared<Config>(Serialization::Json::GetPropertyTreeFromJson(json));
}

// A service started on `localizationNode` (the JSON of the "localization" node) with
// the device reporting `deviceLanguage`.
inline std::shared_ptr<LocalizationService> StartService(
    const std::string& localizationNode, const std::string& deviceLanguage = "English") {
  SystemLanguage::SetSource([deviceLanguage] { return deviceLanguage; });
  auto service = std::make_shared<LocalizationService>();
  service->UseConfig(ConfigFromJson("{\"localization\": " + localizationNode + "}"));
  bool started = false;
  service->Initialize([&started](bool ok) { started = ok; });
  SystemLanguage::SetSource({});
  EXPECT_TRUE(started);
  return service;
}

inline std::shared_ptr<rampline::engine::ui::Font> ContentFont(const std::string& file) {
  static std::map<std::string, std::shared_ptr<rampline::engine::ui::Font>> cache;
  auto& font = cache[file];
  if (font) return font;
  std::ifstream in(std::string(RAMPLINE_CONTENT_DIR) + "/fonts/" + file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::string error;
  font = rampline::engine::ui::Font::FromBytes(bytes.str(), "fonts/" + file, &error);
  EXPECT_TRUE(font) << file << ": " << error;
  return font;
}

// Code points as UTF-8, for expectations written as "\u0628..." in u32 literals.
inline std::string Utf8(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace Talvane::Localization::testing
