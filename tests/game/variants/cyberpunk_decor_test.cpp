// The neon city's decorations draw from the engine's decoration stream: one seed
// gives the same run and the same city, another seed scatters the signs anew, and
// however many decoration draws a scene makes, gameplay draws stay the same.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "course_world.h"
#include "game/level/LevelState.h"
#include "game/ui/motion/CCNeonFlash.h"
#include "game/ui/motion/TovikWave.h"

namespace rampline::game::testing {
namespace {

struct CityRun {
  nlohmann::json state;  // what --dump-state reports of the level and the store
  std::vector<float> neonDelays;
};

CityRun RunCity(uint64_t seed, int extraDecorationDraws = 0) {
  CourseWorld world({}, seed);
  for (int i = 0; i < extraDecorationDraws; ++i) world.engine->decorationRandom().Value();
  GameControllerScript* level = world.Load(6);
  EXPECT_NE(level, nullptr);
  CityRun out;
  if (!level) return out;
  EXPECT_EQ(world.engine->activeSceneName(), "CyberpunkCity");
  world.RunHeld(6.f);
  out.state["level"] = DumpLevelState(*world.engine);
  for (const engine::PrefEntry& e : world.engine->prefs().Entries()) {
    if (e.type == engine::PrefType::Int)
      out.state["prefs"][e.key] = world.engine->prefs().GetInt(e.key);
  }
  // Later gameplay draws (the next weather) follow the same sequence too.
  for (int i = 0; i < 5; ++i) {
    level->RandomizeWeather();
    out.state["weather"].push_back(world.engine->prefs().GetInt("WeatherConditions", -1));
  }
  for (auto* sign : world.engine->FindObjectsOfType<CCNeonFlash>(true)) {
    out.neonDelays.push_back(sign->firstSwitchDelay());
  }
  return out;
}

TEST(CyberpunkDecorations, OneSeedOneCityAnotherSeedOtherNeon) {
  const CityRun first = RunCity(5);
  ASSERT_GT(first.neonDelays.size(), 10u);
  for (float d : first.neonDelays) {
    EXPECT_GE(d, CCNeonFlash::kFirstSwitchMin);
    EXPECT_LE(d, CCNeonFlash::kFirstSwitchMax);
  }
  // The run went somewhere: the car drove off and picked up coins.
  EXPECT_EQ(first.state["level"].value("phase", ""), "run");
  EXPECT_GT(first.state["level"].value("_coinsCollected", 0), 0) << first.state.dump();
  const CityRun again = RunCity(5);
  EXPECT_EQ(again.state, first.state);
  EXPECT_EQ(again.neonDelays, first.neonDelays);

  const CityRun other = RunCity(6);
  EXPECT_NE(other.neonDelays, first.neonDelays);

  // As if the scene held many more decorations: the signs shift, gameplay does not.
  const CityRun busier = RunCity(5, 200);
  EXPECT_EQ(busier.state, first.state);
  EXPECT_NE(busier.neonDelays, first.neonDelays);
}

}  // namespace
}  // namespace rampline::game::testing
