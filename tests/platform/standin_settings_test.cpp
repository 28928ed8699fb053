// The stand-ins' settings file as a person may have edited it: a value of the wrong type is
// taken as absent with one error line naming its key, and a document nested past the bound
// is malformed (defaults, one error line) instead of overflowing the stack later.
#include "platform/StandinSettings.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "engine/Engine.h"
#include "engine/JsonNesting.h"
#include "platform/InstalledApplications.h"
#include "platform/WebViewAdScreen.h"
#include "support/LogCapture.h"
#include "support/UniqueTempDir.h"

namespace rampline::platform {
namespace {

struct SettingsFile {
  explicit SettingsFile(const std::string& text) {
    std::ofstream(dir.path() / StandinSettings::kFileName) << text;
    StandinOptions options;
    options.dataDir = dir.path();
    StandinSettings::Load(options);
  }
  ~SettingsFile() { StandinSettings::Set({}, nlohmann::json::object()); }
  testing::UniqueTempDir dir{"standin-settings"};
};

TEST(StandinSettings, WrongTypesAreAbsentWithOneErrorPerKey) {
  testing::LogCapture log;
  SettingsFile file(R"({"webViews": {"closeAfterSeconds": "3", "endsAlone": "yes"},
                        "device": {"installedApps": "com.example.other", "country": 7},
                        "push": {"tokenDelay": [1]}})");
  engine::Engine engine(engine::EngineConfig{});
  EXPECT_NO_THROW(WebViewAdScreen::Of(engine));
  EXPECT_FALSE(HasLaunchIntent("com.example.other"));
  EXPECT_FALSE(HasLaunchIntent("com.example.other"));  // read twice, reported once
  const nlohmann::json device = StandinSettings::Section("device");
  EXPECT_EQ(SettingString(device, "country", "USA"), "USA");
  EXPECT_EQ(SettingNumber(StandinSettings::Section("push"), "tokenDelay", 0.2), 0.2);
  EXPECT_EQ(SettingBool(device, "tablet", true), true);  // absent: no line
  for (const char* key : {"closeAfterSeconds", "endsAlone", "installedApps", "country", "tokenDelay"}) {
    EXPECT_EQ(log.Count(std::string("\"") + key + "\" is not"), 1) << key << "\n" << log.All();
  }
  EXPECT_EQ(log.Count("is not"), 5) << log.All();
}

TEST(StandinSettings, DeepDocumentsAreMalformed) {
  const int deep = 60'000;
  const std::string inner = std::string(deep, '[') + std::string(deep, ']');
  testing::LogCapture log;
  SettingsFile file(R"({"push": {"messages": [{"at": 0, "message": )" + inner + "}]}}");
  EXPECT_TRUE(StandinSettings::Section("push").empty());
  EXPECT_EQ(log.Count("are not a JSON object"), 1) << log.All();
  // At the bound the document is read: the root, "push" and 62 levels below.
  const int below = engine::kMaxJsonNesting - 2;
  SettingsFile fits(R"({"push": {"tokenDelay": 5, "x": )" + std::string(below, '[') +
                    std::string(below, ']') + "}}");
  EXPECT_EQ(SettingNumber(StandinSettings::Section("push"), "tokenDelay", 0), 5);
  EXPECT_EQ(log.Count("are not a JSON object"), 1) << log.All();
}

}  // namespace
}  // namespace rampline::platform
