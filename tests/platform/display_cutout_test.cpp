// The desktop's display cutout band from the stand-ins' settings: what the file may
// say, and a band that changes while the game runs.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "platform/DisplayCutoutStandIn.h"

namespace rampline::platform {
namespace {

class DisplayCutout : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "rampline-cutout-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    file = dir / "standins.json";
  }
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  // Writes the file and moves its time on, so that a rewrite within one clock tick counts.
  void Write(const std::string& text) {
    std::ofstream(file, std::ios::trunc) << text;
    stamp += std::chrono::seconds(1);
    std::filesystem::last_write_time(file, stamp);
  }
  std::filesystem::path dir, file;
  std::filesystem::file_time_type stamp = std::filesystem::file_time_type::clock::now();
};

TEST_F(DisplayCutout, SettingsFileGivesTheBandOrNoneWithAReason) {
  struct Case {
    const char* text;  // null: no file
    float pixels;
    bool error;
  };
  const Case cases[] = {
      {nullptr, 0.f, false},
      {"{}", 0.f, false},
      {R"({"adNetwork": {"fillRate": 1}})", 0.f, false},
      {R"({"display": {"topCutoutPixels": 96}})", 96.f, false},
      {R"({"display": {"topCutoutPixels": 0}})", 0.f, false},
      {R"({"display": {"topCutoutPixels": -5}})", 0.f, true},
      {R"({"display": {"topCutoutPixels": "96"}})", 0.f, true},
      {R"({"display": {"topCutoutPixels": 1e9}})", 0.f, true},
      {R"({"display": 96})", 0.f, true},
      {R"({"display": {"topCutoutPixels": 96)", 0.f, true},  // cut short
      {"[1, 2]", 0.f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(no file)");
    std::filesystem::remove(file);
    if (c.text) Write(c.text);
    const TopCutoutReading r = ReadTopCutoutSetting(file);
    EXPECT_FLOAT_EQ(r.pixels, c.pixels);
    EXPECT_EQ(!r.error.empty(), c.error) << r.error;
  }
}

TEST_F(DisplayCutout, BandFollowsTheFileWhileRunning) {
  engine::Engine engine(engine::EngineConfig{});
  engine.screen().height = 720;
  auto* cutout = engine.AddSystem(std::make_unique<DisplayCutoutStandIn>(file));
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) engine.RunFrame(1.0 / 60.0);
  };
  frames(1);
  EXPECT_EQ(engine.screen().safeTop, 0.f);  // no file: no cutout
  Write(R"({"display": {"topCutoutPixels": 80}})");
  frames(DisplayCutoutStandIn::kCheckEveryFrames);
  EXPECT_EQ(engine.screen().safeTop, 80.f);
  Write(R"({"display": {"topCutoutPixels": 500}})");  // more than half the screen
  frames(DisplayCutoutStandIn::kCheckEveryFrames);
  EXPECT_EQ(engine.screen().safeTop, 360.f);
  Write("not json");
  frames(DisplayCutoutStandIn::kCheckEveryFrames);
  EXPECT_EQ(engine.screen().safeTop, 0.f);
  Write(R"({"display": {"topCutoutPixels": 44}})");
  cutout->Refresh(engine);  // at once, as the game does before its first scene
  EXPECT_EQ(engine.screen().safeTop, 44.f);
  std::filesystem::remove(file);
  frames(DisplayCutoutStandIn::kCheckEveryFrames);
  EXPECT_EQ(engine.screen().safeTop, 0.f);
}

}  // namespace
}  // namespace rampline::platform
