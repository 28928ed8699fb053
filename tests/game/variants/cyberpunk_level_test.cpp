// The cyberpunk level: its own weather, the hover car's upgrades, and a run that a
// hit target alone does not end.
#include <gtest/gtest.h>

#include <set>

#include "course_world.h"
#include "game/cars/HoverCarControl.h"
#include "game/course/LightPresetSwapper.h"
#include "game/level/variants/CyberpunkGameController.h"

namespace rampline::game::testing {
namespace {

// Each preset gets a fresh world with the choice stored before the scene loads. Presets 0 and 3
// show neither effect, and the light preset and skybox stay untouched in all four cases.
TEST(CyberpunkLevel, WeatherIsRainOrFogWithoutLightOrSkyChanges) {
  struct Case {
    int preset;
    bool rain;
    bool fog;
  };
  for (const Case& c :
       {Case{0, false, false}, Case{1, true, false}, Case{2, false, true}, Case{3, false, false}}) {
    CourseWorld world({{"WeatherConditions", c.preset}});
    auto* level = dynamic_cast<CyberpunkGameController*>(world.Load(6));
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->rain->activeSelf(), c.rain) << c.preset;
    EXPECT_EQ(level->fog->activeSelf(), c.fog) << c.preset;
    if (c.rain) {
      // Rain hangs under the camera object, so it moves along with the view.
      EXPECT_EQ(level->rain->parent(), level->camera.get());
    }
    EXPECT_EQ(level->directionalLight->appliedPreset(), 0) << c.preset;
    EXPECT_TRUE(level->_activeSkybox.empty()) << c.preset;
  }
  CourseWorld world;
  auto* level = world.Load(6);
  std::set<int> drawn;
  for (int i = 0; i < 60; ++i) {
    level->RandomizeWeather();
    drawn.insert(world.engine->prefs().GetInt("WeatherConditions", -1));
  }
  // Comparing whole sets proves two things: 0, 1 and 2 each turn up within 60 draws, and 3 is
  // never drawn although it loads. The world's default seed is fixed, so the draws repeat from run
  // to run.
  EXPECT_EQ(drawn, (std::set<int>{0, 1, 2}));
}

TEST(CyberpunkLevel, HoverCarGetsItsUpgradesAndATargetAloneEndsNothing) {
  CourseWorld world({{"TiresLevel", 2}, {"PowerLevel", 3}});
  auto* level = dynamic_cast<CyberpunkGameController*>(world.Load(6));
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->_ramp && level->_lastCar && level->barrier);
  EXPECT_EQ(level->_levelType, LevelType::Cyberpunk);
  EXPECT_EQ(level->_startPosition, level->_ramp->transform().position().z - 1.5f);
  EXPECT_EQ(level->_finishPosition, level->_lastCar->transform().position().z - 5.f);
  auto* hover = level->_car->GetComponent<HoverCarControl>();
  ASSERT_NE(hover, nullptr);
  EXPECT_EQ(hover->gameController.get(), level);
  EXPECT_EQ(hover->inputType, InputType::Mobile);
  level->StartLevel();
  // Both stored levels count alike, 2 + 3 = 5 steps on top of the base value. The check follows
  // StartLevel, the call after which the upgraded value is expected.
  EXPECT_EQ(hover->_forwardAcl, hover->baseForwardAcl + hover->upgradeStep * 5.f);
  EXPECT_TRUE(hover->_isControllable);
  world.Hold(true);
  // The target is reported right at the start, so from here on only the car's position and speed
  // can hold the countdown back.
  level->TargetHit();
  const float rampZ = level->_ramp->transform().position().z;
  bool endedWhileMoving = false;
  int frames = 0;
  for (; frames < 45 * 60 && !level->_endScreen; ++frames) {
    world.Frame();
    auto* body = level->_car->GetComponent<engine::physics::Rigidbody>();
    const float z = level->_car->transform().position().z;
    // Ending needs the car past the ramp and, besides that, either slower than 1 or beyond the
    // barrier.
    const bool mayEnd = z < rampZ && (glm::length(body->velocity()) < 1.f ||
                                      z < level->barrier->transform().position().z);
    // Only a countdown begun within about the last frame is judged: 0.02 is just over one frame of
    // 1/60. A car that speeds up again later is not counted as a failure.
    if (level->_endCountdown && level->_endTime >= level->timeToEnd - 0.02f && !mayEnd) {
      endedWhileMoving = true;
    }
    if (level->Phase() == "newCarScreen") {
      level->AddFreeUpgrades();
      level->ShowEndScreen();
    }
  }
  EXPECT_FALSE(endedWhileMoving);
  EXPECT_TRUE(level->_endScreen);
  EXPECT_GT(level->_score, 10.f);
  EXPECT_TRUE(world.errors.empty()) << world.errors.front();
}

}  // namespace
}  // namespace rampline::game::testing
