// Every course scene loads for the first two full cycles of stages (both car
// variants, normal and bonus levels) and plays one held attempt without an error.
#include <gtest/gtest.h>

#include "course_world.h"

namespace rampline::game::testing {
namespace {

TEST(CourseScenes, EveryStageOfTwoCyclesLoadsAndPlaysAnAttempt) {
  for (int stage = 0; stage < 24; ++stage) {
    CourseWorld world;
    GameControllerScript* level = world.Load(stage);
    ASSERT_NE(level, nullptr) << "stage " << stage;
    EXPECT_EQ(world.engine->activeSceneName(), Constants::GetSceneName(stage));
    EXPECT_EQ(level->_carsVariant, (stage / 12) % 2) << stage;
    EXPECT_TRUE(level->_car) << stage;
    level = world.RunHeld(20.f);
    if (!level->_endScreen) level->SkipLevel();
    for (int i = 0; i < 3; ++i) world.Frame();
    EXPECT_TRUE(world.errors.empty()) << "stage " << stage << ": " << world.errors.front();
  }
}

}  // namespace
}  // namespace rampline::game::testing
