// The ramp, vertical and horizontal levels on their shipped courses, driven by a
// held screen: how they measure distance, when they end, and what they set up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "course_world.h"
#include "engine/physics/Rigidbody.h"
#include "game/cameras/CameraSimpleOrbit.h"
#include "game/cars/BoostCarController.h"
#include "game/course/CreateRampObstacles.h"
#include "game/course/NewCarUnlockScript.h"
#include "game/course/RampLauncher.h"
#include "game/level/variants/HorizontalGameController.h"
#include "game/level/variants/RampGameController.h"
#include "game/level/variants/VerticalGameController.h"
#include "game/ui/TurboBar.h"
#include "game/ui/UIController.h"

namespace rampline::game::testing {
namespace {

using engine::physics::RigidbodyConstraints;

// Frames of a held run, with the distance the level should report worked out
// beside it from the car's own position.
struct HeldRun {
  // Rebuilt frame by frame by the caller's measure, independently of the level's own _score.
  float expectedScore = 0.f;
  bool endedEarly = false;  // the countdown ran while the rule said it must not
  int frames = 0;
};

// Measure takes the best distance so far and returns the new one; returning 0 starts the count
// over. MayEnd tells whether the countdown is allowed to run. The loop stops at the end screen or
// after the time limit, 45 * 60 = 2700 frames by default, so callers must check _endScreen
// themselves.
template <class Measure, class MayEnd>
HeldRun DriveHeld(CourseWorld& world, GameControllerScript& level, Measure measure, MayEnd mayEnd,
                  float seconds = 45.f) {
  HeldRun run;
  level.StartLevel();
  world.Hold(true);
  for (; run.frames < static_cast<int>(seconds * 60.f) && !level._endScreen; ++run.frames) {
    // The rule is asked before the frame and the countdown is read after it, so a countdown
    // starting in the very frame that makes the rule true still counts as early.
    const bool allowed = mayEnd();
    world.Frame();
    // The expected score freezes together with the level's: nothing is added once _updateScore is
    // off or the car is gone.
    if (level._updateScore && level._car) run.expectedScore = measure(run.expectedScore);
    if (level._endCountdown && !allowed && !level._endScreen) run.endedEarly = true;
    // Nobody is there to answer the new-car screen, so the helper does it and brings up the end
    // screen that stops the loop.
    if (level.Phase() == "newCarScreen") {
      level.AddFreeUpgrades();
      level.ShowEndScreen();
    }
  }
  world.Hold(false);
  return run;
}

// The course runs towards negative z, so "past the launcher" means a z smaller than the
// launcher's.
TEST(RampLevel, WaitsLockedThenCountsFromTheLauncherAndEndsAfterIt) {
  CourseWorld world;
  auto* level = dynamic_cast<RampGameController*>(world.Load(0));
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->_boostCar && level->_launcher);
  BoostCarController& car = *level->_boostCar;
  // Before the press: at the spawn point, not controllable, locked sideways.
  EXPECT_EQ(level->_levelType, LevelType::Ramp);
  EXPECT_FALSE(car._isControllable);
  // Rotation about X stays free, so the car can still pitch on the slope while it cannot drift,
  // turn or roll.
  EXPECT_EQ(car.rigid->constraints, RigidbodyConstraints::FreezePositionX |
                                        RigidbodyConstraints::FreezeRotationY |
                                        RigidbodyConstraints::FreezeRotationZ);
  EXPECT_EQ(car.rigid->maxAngularVelocity, 10.f);
  EXPECT_FALSE(level->uiController->turboBar->sceneObject().activeSelf());
  EXPECT_NEAR(level->_car->transform().position().z, level->spawnPoint->transform().position().z,
              1e-3f);
  const float launcherZ = level->_launcher->transform().position().z;
  EXPECT_EQ(level->_startPosition, launcherZ);
  EXPECT_EQ(level->_levelTarget, 9);

  // With a launcher at z = -10, a car at -35 scores 25, and rolling back to -30 keeps 25. At or
  // before the launcher the result is 0.
  const HeldRun run = DriveHeld(
      world, *level,
      [&](float best) {
        const float z = level->_car->transform().position().z;
        return z < launcherZ ? std::max(best, launcherZ - z) : 0.f;
      },
      [&] { return level->_car->transform().position().z < launcherZ; });
  EXPECT_TRUE(level->_endScreen);
  EXPECT_FALSE(run.endedEarly);
  // Without this lower bound, a car that never passed the launcher would satisfy the comparison
  // below with 0 on both sides.
  EXPECT_GT(level->_score, 20.f);
  EXPECT_NEAR(level->_score, run.expectedScore, 1e-3f);
  // The launcher released the body and took control away.
  EXPECT_EQ(car.rigid->constraints, RigidbodyConstraints::None);
  EXPECT_FALSE(car._isControllable);
  EXPECT_TRUE(world.errors.empty()) << world.errors.front();
}

// The target is reported before the car has moved off. The level has to remember it, hold the
// countdown back, and start it in the frame that carries the car past the launcher.
TEST(RampLevel, TargetHitPastTheLauncherStartsTheCountdown) {
  CourseWorld world;
  auto* level = dynamic_cast<RampGameController*>(world.Load(0));
  ASSERT_NE(level, nullptr);
  level->StartLevel();
  world.Hold(true);
  const float launcherZ = level->_launcher->transform().position().z;
  level->TargetHit();
  int frames = 0;
  // The limit is 20 seconds of frames. The break comes before the assertion because the countdown
  // may already be running in the passing frame.
  while (frames++ < 1200) {
    world.Frame();
    if (level->_car->transform().position().z < launcherZ) break;
    ASSERT_FALSE(level->_endCountdown) << "before the launcher, frame " << frames;
  }
  EXPECT_LT(frames, 1200) << "the car never passed the launcher";
  EXPECT_TRUE(level->_endCountdown) << level->_car->transform().position().z << " " << launcherZ;
  // The countdown runs down from timeToEnd, so a value within three frames of it shows that it has
  // only just begun.
  EXPECT_NEAR(level->_endTime, level->timeToEnd, 0.05f);
}

TEST(RampLevel, BonusLevelDropsItsMarkers) {
  CourseWorld world;
  GameControllerScript* level = world.Load(1);
  ASSERT_NE(level, nullptr);
  EXPECT_TRUE(level->_isBonusLevel);
  world.Frame();
  EXPECT_TRUE(world.engine->FindObjectsOfType<NewCarUnlockScript>(true).empty());
  // The bonus car: the last template of the variant.
  EXPECT_EQ(level->currentCarId, static_cast<int>(level->CurrentCarTemplates().size()) - 1);
}

// Height above y = 0 is the score here, and the end rule looks at the car's topY instead of its
// current height, so falling back down does not withdraw the permission to end.
TEST(VerticalLevel, MeasuresHeightEndsOnlyAfterClimbingAndSwingsTheCamera) {
  CourseWorld world;
  auto* level = dynamic_cast<VerticalGameController*>(world.Load(2));
  ASSERT_NE(level, nullptr);
  ASSERT_TRUE(level->_boostCar && level->_ramp);
  EXPECT_EQ(level->_levelType, LevelType::Vertical);
  EXPECT_EQ(level->_placedRamp->transform().localScale(), engine::Vec3(0.7f));
  EXPECT_EQ(level->_levelTarget, 10);
  auto* orbit = level->camera->GetComponent<CameraSimpleOrbit>();
  bool sawPhaseOne = false;
  const HeldRun run = DriveHeld(
      world, *level,
      [&](float best) {
        const float y = level->_car->transform().position().y;
        // The camera targets are compared only in the first frame that shows phase 1. This happens
        // inside the measure, so it needs scoring to be on.
        if (level->_cameraPhase == 1 && !sawPhaseOne) {
          sawPhaseOne = true;
          EXPECT_EQ(orbit->rotTargetX, 30.f);
          EXPECT_EQ(orbit->rotTargetY, 130.f);
          EXPECT_EQ(orbit->posTargetZ, -15.f);
        }
        return y > 0.f ? std::max(best, y) : 0.f;
      },
      [&] { return level->_boostCar->topY > 5.f; });
  EXPECT_TRUE(level->_endScreen);
  EXPECT_FALSE(run.endedEarly);
  // Guards the camera checks above, which would be skipped silently if phase 1 never came.
  EXPECT_TRUE(sawPhaseOne);
  EXPECT_GT(level->_score, 3.f);
  EXPECT_NEAR(level->_score, run.expectedScore, 1e-3f);
  EXPECT_TRUE(world.errors.empty()) << world.errors.front();
}

// Stage 4 is checked and driven, while the bonus stage 5 is only checked for its set-up. In both,
// the number of placed obstacles must equal the level target.
TEST(HorizontalLevel, BuildsItsCourseAndCountsFromTheRamp) {
  struct Case {
    int stage;
    int target;
  };
  for (const Case& c : {Case{4, 14}, Case{5, 12}}) {
    CourseWorld world;
    auto* level = dynamic_cast<HorizontalGameController*>(world.Load(c.stage));
    ASSERT_NE(level, nullptr);
    CreateRampObstacles* builder = level->builder();
    ASSERT_NE(builder, nullptr);
    EXPECT_EQ(level->_levelType, LevelType::HorizontalBoost);
    EXPECT_EQ(level->_levelTarget, c.target);
    EXPECT_EQ(static_cast<int>(builder->placed().size()), c.target);
    EXPECT_EQ(level->_finishPosition, builder->endRamp->transform().position().z - 1.5f);
    const float start = level->ramp->transform().position().z - 1.5f;
    EXPECT_EQ(level->_startPosition, start);
    const auto& cars = level->CurrentCarTemplates();
    for (size_t k = 0; k < level->carUnlockObjects.size(); ++k) {
      if (!level->carUnlockObjects[k]) continue;  // removed on the bonus level
      // Marker k shows the car after template k, because the first car needs no unlocking. With
      // three templates, markers 0 and 1 get cars 1 and 2, and marker 2 gets none.
      EXPECT_EQ(level->carUnlockObjects[k]->carModel, k + 1 < cars.size() ? cars[k + 1] : nullptr);
    }
    if (c.stage % 2) continue;
    // Ending and scoring use different lines. With the ramp at z = -40, the countdown may run
    // below -40 but distance counts from -41.5, so a car at -60 scores 18.5.
    const float rampZ = level->ramp->transform().position().z;
    const HeldRun run = DriveHeld(
        world, *level,
        [&](float best) {
          const float z = level->_car->transform().position().z;
          return z < start ? std::max(best, start - z) : 0.f;
        },
        [&] { return level->_car->transform().position().z < rampZ; });
    EXPECT_TRUE(level->_endScreen);
    EXPECT_FALSE(run.endedEarly);
    EXPECT_NEAR(level->_score, run.expectedScore, 1e-3f);
    EXPECT_TRUE(world.errors.empty()) << world.errors.front();
  }
}

}  // namespace
}  // namespace rampline::game::testing
