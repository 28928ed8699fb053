// The level bot plays a shipped course: one line per attempt in the agreed format,
// and between attempts it spends the cash on the cheapest upgrade.
#include <gtest/gtest.h>

#include <regex>

#include "../variants/course_world.h"

namespace rampline::game::testing {
namespace {

TEST(Autoplay, PrintsOneLinePerAttemptAndBuysTheCheapestUpgradeBetween) {
  CourseWorld world;
  std::vector<std::string> lines;
  std::vector<std::map<std::string, int>> levelsAtStart;
  AutoplayOptions options;
  options.output = [&](const std::string& line) { lines.push_back(line); };
  InstallAutoplay(*world.engine, options);
  world.Load(0);
  bool wasStarted = false;
  for (int i = 0; i < 60 * 120 && lines.size() < 2; ++i) {
    world.Frame();
    GameControllerScript* level = world.level();
    const bool started = level && level->started();
    if (started && !wasStarted) {
      auto& prefs = world.engine->prefs();
      levelsAtStart.push_back({{"TiresLevel", prefs.GetInt("TiresLevel", 0)},
                               {"PowerLevel", prefs.GetInt("PowerLevel", 0)},
                               {"Cash", prefs.GetInt("Cash", 0)}});
    }
    wasStarted = started;
  }
  ASSERT_EQ(lines.size(), 2u);
  const std::regex format(
      R"(attempt stage=0 scene=Miasteczko-przyciete n=(\d+) distance=(\d+\.\d\d) coins=\d+ )"
      R"(obstacles=\d+ reward=(\d+) cash=(\d+) target=[01])");
  std::smatch first, second;
  ASSERT_TRUE(std::regex_match(lines[0], first, format)) << lines[0];
  ASSERT_TRUE(std::regex_match(lines[1], second, format)) << lines[1];
  EXPECT_EQ(first[1], "1");
  EXPECT_EQ(second[1], "2");
  // The first attempt paid its reward in full.
  EXPECT_EQ(first[3], first[4]);
  ASSERT_EQ(levelsAtStart.size(), 2u);
  EXPECT_EQ(levelsAtStart[0].at("TiresLevel"), 0);
  // Cash of the first attempt bought levels from the cheapest up (ties: tyres first).
  int cash = std::stoi(first[4]);
  int tires = 0, power = 0, bonus = 0;
  for (;;) {
    int* cheapest = &tires;
    for (int* track : {&power, &bonus}) {
      if (225 * *track < 225 * *cheapest) cheapest = track;
    }
    const int price = 225 * *cheapest + 300;
    if (price > cash) break;
    cash -= price;
    ++*cheapest;
  }
  EXPECT_EQ(levelsAtStart[1].at("TiresLevel"), tires);
  EXPECT_EQ(levelsAtStart[1].at("PowerLevel"), power);
  EXPECT_EQ(levelsAtStart[1].at("Cash"), cash);
  EXPECT_TRUE(world.errors.empty()) << world.errors.front();
}

// Attempts on the first stage until its end target is hit; the stage is then won
// (cash and upgrades reset) and the same scene comes back as its bonus level.
TEST(Autoplay, WinsTheFirstStageAndArrivesOnItsBonusLevel) {
  CourseWorld world;
  std::vector<std::string> lines;
  AutoplayOptions options;
  options.output = [&](const std::string& line) { lines.push_back(line); };
  InstallAutoplay(*world.engine, options);
  world.Load(0);
  auto& prefs = world.engine->prefs();
  constexpr int kFrameLimit = 60 * 60 * 20;  // twenty minutes of play at most
  int frames = 0;
  while (frames < kFrameLimit && prefs.GetInt("StageId", 0) == 0) {
    world.Frame();
    ++frames;
  }
  ASSERT_EQ(prefs.GetInt("StageId", 0), 1) << lines.size() << " attempts, none won";
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(" target=1"), std::string::npos) << lines.back();
  // The winning attempt's scene swap, then the bonus level's menu.
  for (int i = 0; i < 5; ++i) world.Frame();
  EXPECT_EQ(world.engine->activeSceneName(), Constants::GetSceneName(1));
  GameControllerScript* bonus = world.level();
  ASSERT_NE(bonus, nullptr);
  EXPECT_TRUE(bonus->_isBonusLevel);
  EXPECT_EQ(prefs.GetInt("TiresLevel", 0), 0);
  EXPECT_EQ(prefs.GetInt("PowerLevel", 0), 0);
  EXPECT_TRUE(world.errors.empty()) << world.errors.front();
}

}  // namespace
}  // namespace rampline::game::testing
