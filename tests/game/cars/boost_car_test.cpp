// The boost car driven through the real physics layer, frame by frame.
#include <gtest/gtest.h>

#include <cmath>

#include "car_test_support.h"
#include "game/cars/BoostCarController.h"
#include "game/cars/RampCarController.h"
#include "game/cars/VerticalForces.h"
#include "game/constants/Constants.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {
namespace {

using cartest::BuildWheeledCar;
using cartest::CarWorld;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;
using Keys = Constants::SaveKeys;

// Checks how the boost car turns throttle, upgrades, launch and contacts into wheel torque, thrust
// and crash state. Tests that need a car build one in their own CarWorld and step it in 0.02 s
// frames. Where the launch itself is not under test, SetIsControllable(false) followed by
// _useBoost = true puts the car into its boosting state directly, and boostTime then counts down
// from 3 seconds. Contacts are either fed straight to OnContactBegin or produced by a real wall.
// The last tests cover the force table for vertical levels and the impulse a car takes from it.
struct LevelRow {
  int power, secretPower, tires, secretTires;
  float torque;      // at full throttle
  float boostForce;  // with the 0.02 s step
};

class BoostCarLevels : public ::testing::TestWithParam<LevelRow> {};

TEST_P(BoostCarLevels, TorqueAndBoostForceFollowTheUpgradeLevels) {
  const LevelRow row = GetParam();
  CarWorld world;
  world.AddGround();
  // The levels are stored before the car is built, so the car finds them however early it reads
  // them.
  world.prefs().SetInt(Keys::PowerLevel, row.power);
  world.prefs().SetInt(Keys::SecretPowerLevel, row.secretPower);
  world.prefs().SetInt(Keys::TiresLevel, row.tires);
  world.prefs().SetInt(Keys::SecretTiresLevel, row.secretTires);
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 0.3f, 0.f));
  car.car->inputType = InputType::Mobile;
  // With no touch the throttle is zero, and the wheels are held by the full brake torque.
  world.Run(5);
  for (auto* wheel : car.wheels) EXPECT_FLOAT_EQ(wheel->brakeTorque, 1000.f);  // no throttle

  // With mobile input a touch on the screen is the throttle; it must both raise the motor torque
  // and release the brake.
  world.engine->input().InjectTouch(0, TouchPhase::Began, Vec2(100.f, 100.f));
  world.Run(2);  // input in one frame, torque at the next step
  for (auto* wheel : car.wheels) {
    EXPECT_FLOAT_EQ(wheel->motorTorque, row.torque);
    EXPECT_FLOAT_EQ(wheel->brakeTorque, 0.f);
  }
  EXPECT_NEAR(car.car->BoostForceAt(car.car->currentBoostLevel(), 0.02f), row.boostForce, 0.01f);
}

// Normal and secret levels add up. Torque is 1000 at power 0 and 1500 at power 5, whether that is
// 5 + 0 or 3 + 2. Boost force follows the tires: both 3 + 0 and 1 + 2 give 9360, which is 7200 ×
// 1.3, while power 5 alone leaves it at 7200.
INSTANTIATE_TEST_SUITE_P(Levels, BoostCarLevels,
                         ::testing::Values(LevelRow{0, 0, 0, 0, 1000.f, 7200.f},
                                           LevelRow{5, 0, 0, 0, 1500.f, 7200.f},
                                           LevelRow{3, 2, 3, 0, 1500.f, 9360.f},
                                           LevelRow{0, 0, 1, 2, 1000.f, 9360.f}));

TEST(BoostCar, BoostPushesAlongTheCarsOwnForwardAxis) {
  CarWorld world;
  // Without gravity the car hangs free of any ground, so the speed measured at the end comes from
  // the boost alone.
  world.engine->GetSystem<engine::physics::PhysicsWorld>()->SetGravity(Vec3(0.f));
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 20.f, 0.f));
  // Half a turn separates the car's forward axis from the world's: a push along world +z would
  // give the wrong sign below.
  car.root->transform().SetRotation(engine::QuatFromEulerDegrees(Vec3(0.f, 180.f, 0.f)));
  // With manual boost off the boost needs no touch, and none is given here.
  car.car->_manualBoostEnabled = false;
  car.car->SetIsControllable(false);
  world.Run(1);
  car.car->_useBoost = true;
  world.RunSeconds(1.0);
  // 7200 N on 1000 kg for one second, toward world -z.
  const Vec3 v = car.body->velocity();
  EXPECT_NEAR(v.z, -7.2f, 0.2f);
  EXPECT_NEAR(v.x, 0.f, 0.05f);
  // One second used out of the three the car starts with.
  EXPECT_NEAR(car.car->boostTime, 2.f, 0.03f);
}

TEST(BoostCar, LauncherTriggerReleasesTheCarAndArmsTheBoost) {
  CarWorld world;
  world.AddGround();
  world.AddLauncher(Vec3(0.f, 1.f, 8.f));
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 0.3f, 0.f));
  car.car->inputType = InputType::Mobile;
  car.car->_manualBoostEnabled = false;
  world.engine->input().InjectTouch(0, TouchPhase::Began, Vec2(100.f, 100.f));
  // Gives the car up to 300 frames, 6 seconds, to drive into the trigger. The assertion after the
  // loop tells a launch from a timeout.
  for (int i = 0; i < 300 && !car.car->_leftGround; ++i) world.Run(1);
  ASSERT_TRUE(car.car->_leftGround);
  // The launcher stands at z = 8, so a release near the start would not have come from reaching
  // it.
  EXPECT_GT(car.root->transform().position().z, 4.f);
  world.Run(2);
  EXPECT_LT(car.car->boostTime, 3.f);  // the boost runs without a level
}

TEST(BoostCar, ManualBoostPausesWhenReleasedAndResumesWithTheTimeLeft) {
  CarWorld world;
  world.AddGround();
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 0.3f, 0.f));
  std::vector<float> reported;
  // Collects the values sent to the boost bar: the share of the boost time left, 1 for full and 0
  // for empty.
  car.car->SetBoostUpdateAction([&](float f) { reported.push_back(f); });
  car.car->inputType = InputType::Mobile;
  ASSERT_TRUE(car.car->_manualBoostEnabled);  // no remote answer: on
  world.Run(1);
  car.car->SetIsControllable(false);  // as after the launch
  car.car->_useBoost = true;
  auto& input = world.engine->input();

  input.InjectTouch(0, TouchPhase::Began, Vec2(10.f, 10.f));
  world.RunSeconds(0.5);
  const float afterFirstHold = car.car->boostTime;
  // Half a second of holding uses half a second of boost: 3 - 0.5 = 2.5.
  EXPECT_NEAR(afterFirstHold, 2.5f, 0.05f);
  EXPECT_TRUE(car.particles[0]->isEmitting());
  EXPECT_FLOAT_EQ(car.car->nosClipSource->volume, 1.f);

  input.InjectTouch(0, TouchPhase::Ended, Vec2(10.f, 10.f));
  // Three frames let the lifting frame and its physics step pass, so the value read next is the
  // one that must stay frozen.
  world.Run(3);  // the lifting frame still counts as held; its step comes next
  const float paused = car.car->boostTime;
  EXPECT_NEAR(paused, afterFirstHold, 0.05f);
  world.RunSeconds(0.5);
  // Compared for equality, not within a tolerance: a paused boost may not lose a single step.
  EXPECT_FLOAT_EQ(car.car->boostTime, paused);
  // Pausing stops the flames, the sound and the countdown, but the boost stays armed. If this flag
  // were cleared, the next touch could not resume it.
  EXPECT_TRUE(car.car->_useBoost);
  EXPECT_FALSE(car.particles[0]->isEmitting());
  EXPECT_FLOAT_EQ(car.car->nosClipSource->volume, 0.f);
  // The bar is measured against the full 3 seconds, so about 2.5 seconds left shows as about 0.83.
  EXPECT_FLOAT_EQ(reported.back(), paused / 3.f);

  input.InjectTouch(0, TouchPhase::Began, Vec2(10.f, 10.f));
  world.RunSeconds(0.5);
  // The countdown goes on from the paused value; a restart from 3 would land near 2.5 instead of
  // near 2.
  EXPECT_NEAR(car.car->boostTime, paused - 0.5f, 0.05f);
  EXPECT_NEAR(reported.back(), car.car->boostTime / 3.f, 1e-5f);
}

TEST(BoostCar, WithoutManualBoostTheWholeBoostFiresAtOnce) {
  CarWorld world;
  world.AddGround();
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 0.3f, 0.f));
  car.car->inputType = InputType::Mobile;
  car.car->_manualBoostEnabled = false;
  world.Run(1);
  car.car->SetIsControllable(false);
  car.car->_useBoost = true;
  world.RunSeconds(1.5);  // no touch at all
  EXPECT_NEAR(car.car->boostTime, 1.5f, 0.05f);
  EXPECT_TRUE(car.particles[1]->isEmitting());
  // Together 3.1 seconds, a little more than the boost lasts, so the end of the boost has surely
  // been stepped through.
  world.RunSeconds(1.6);
  // The time must stop at zero; running on would leave it near -0.1 and send a negative share to
  // the bar.
  EXPECT_FLOAT_EQ(car.car->boostTime, 0.f);
  EXPECT_FALSE(car.car->_useBoost);
  EXPECT_FALSE(car.particles[1]->isEmitting());
  EXPECT_FLOAT_EQ(car.car->nosClipSource->volume, 0.f);
}

TEST(BoostCar, NoBoostTimeReportsAnEmptyBarNotNaN) {
  CarWorld world;
  // The callback empties the boost time as the car is set up, so zero is also the full amount, and
  // a plain share would be 0 / 0.
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 5.f, 0.f),
                                                 [](BoostCarController& c) { c.boostTime = 0.f; });
  // Starts at a value the bar should not send. If the action were not called, -1 would pass the
  // NaN check but fail the comparison with zero.
  float reported = -1.f;
  car.car->SetBoostUpdateAction([&](float f) { reported = f; });
  world.Run(2);
  EXPECT_FALSE(std::isnan(reported));
  EXPECT_FLOAT_EQ(reported, 0.f);
}

// A contact straight through the callback: before the launch only the sideways
// speed is clamped; after it the crash reaction runs every time.
struct ContactRow {
  // False stands for a car that has been launched.
  bool controllable;
  // Set before the contact, to show that an earlier crash leads to the crash reaction even while
  // the car is still controllable.
  bool alreadyCrashed;
  bool expectCrash;
};

class BoostCarContact : public ::testing::TestWithParam<ContactRow> {};

TEST_P(BoostCarContact, ClampsSidewaysSpeedAndCrashesOnlyAfterTheLaunch) {
  const ContactRow row = GetParam();
  CarWorld world;
  // Gravity would change the vertical speed during the wait below, and the check that y stays 2
  // would fail.
  world.engine->GetSystem<engine::physics::PhysicsWorld>()->SetGravity(Vec3(0.f));
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 10.f, 0.f));
  world.Run(1);
  car.car->SetIsControllable(row.controllable);
  car.car->isCrashed = row.alreadyCrashed;
  car.body->SetVelocity(Vec3(4.f, 2.f, -6.f));
  world.RunSeconds(0.2);  // past the crash-sound timeout of the clock's start
  car.car->_speed = 30.f;

  // Called directly with an empty contact, so the outcome depends only on the car's state and not
  // on how two shapes touch.
  car.car->OnContactBegin(engine::Contact{});
  const Vec3 v = car.body->velocity();
  // Sideways speed 4 is cut to 1, while the vertical and forward parts keep their values. This
  // holds in each row, crash or not.
  EXPECT_FLOAT_EQ(v.x, 1.f);
  EXPECT_FLOAT_EQ(v.y, 2.f);
  EXPECT_FLOAT_EQ(v.z, -6.f);
  // A crash halves the wheels' grip in both directions.
  const float expected = row.expectCrash ? 0.5f : 1.f;
  for (auto* wheel : car.wheels) {
    EXPECT_FLOAT_EQ(wheel->forwardFriction.stiffness, expected);
    EXPECT_FLOAT_EQ(wheel->sidewaysFriction.stiffness, expected);
  }
  EXPECT_EQ(car.car->isCrashed, row.expectCrash);
  EXPECT_EQ(world.haptics->rigid, row.expectCrash ? 1 : 0);
  // The four looping sources, plus one crash sound after a crash.
  EXPECT_EQ(world.Sources(car.root).size(), row.expectCrash ? 5u : 4u);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoostCarContact,
                         ::testing::Values(ContactRow{true, false, false},
                                           ContactRow{false, false, true},
                                           ContactRow{true, true, true}));

TEST(BoostCar, CrashIntoAWallAfterTheLaunchThroughPhysics) {
  CarWorld world;
  world.AddGround();
  // The wall is 1 thick around z = 12, so its near face is at 11.5. At 12 m/s the car gets there
  // in about a second, within the 1.5 seconds run below.
  world.AddBox("Wall", Vec3(0.f, 2.f, 12.f), Vec3(20.f, 4.f, 1.f));
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 0.3f, 0.f));
  world.Run(10);
  // Must come before the hit: a contact while the car is still controllable only clamps its
  // sideways speed.
  car.car->SetIsControllable(false);
  car.body->SetVelocity(Vec3(0.f, 0.f, 12.f));
  world.RunSeconds(1.5);
  EXPECT_TRUE(car.car->isCrashed);
  EXPECT_FLOAT_EQ(car.wheels[0]->forwardFriction.stiffness, 0.5f);
  EXPECT_GE(world.haptics->rigid, 1);
  EXPECT_GT(car.car->_maxCrashVelocity, 20.f);
}

TEST(BoostCar, FallingIsSetOneBelowTheTopAndNeverResets) {
  CarWorld world;
  auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 30.f, 0.f));
  world.Run(1);
  EXPECT_NEAR(car.car->GetTopY(), 30.f, 0.01f);
  EXPECT_FALSE(car.car->IsFalling());
  world.RunSeconds(0.3);  // 0.44 m down
  // The drop is still under the margin of 1, so a small dip below the top does not yet count as
  // falling.
  EXPECT_FALSE(car.car->IsFalling());
  world.RunSeconds(0.3);  // 1.8 m down
  EXPECT_TRUE(car.car->IsFalling());
  // After 0.6 seconds of free fall the speed is about 5.9 m/s downward.
  EXPECT_LT(car.car->GetVY(), -4.f);

  // From about 28 m at 30 m/s upward, one second of flight ends near 53 m, well past the old top
  // of 30.
  car.body->SetVelocity(Vec3(0.f, 30.f, 0.f));  // back up, far above the old top
  world.RunSeconds(1.0);
  EXPECT_GT(car.car->GetTopY(), 40.f);
  // The top moves up with the car, but the falling flag stays set. Code that reads it must not
  // take it to mean that the car is going down now.
  EXPECT_TRUE(car.car->IsFalling());
}

// The start ramp's contacts are ignored for the car's box and mesh colliders; the
// older ramp car leaves its triggers out.
TEST(BoostCar, InitializeIgnoresTheStartRampForBoxColliders) {
  CarWorld world;
  auto* ramp = world.AddBox("Ramp", Vec3(0.f, -1.f, 0.f), Vec3(4.f, 1.f, 10.f));
  auto* rampCollider = ramp->GetComponent<engine::physics::Collider>();
  auto boost = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, 5.f, 0.f));
  auto older = BuildWheeledCar<RampCarController>(*world.engine, Vec3(10.f, 5.f, 0.f));
  // Both cars get the same trigger box, and get it before Initialize, which sets up the ignored
  // pairs from the colliders it finds then.
  for (engine::SceneObject* root : {boost.root, older.root}) {
    auto* score = world.engine->CreateObject("ScoreBox", root);
    auto* trigger = score->AddComponent<engine::physics::BoxCollider>();
    trigger->isTrigger = true;
  }
  boost.car->Initialize(nullptr, ramp);
  older.car->Initialize(nullptr, ramp);
  auto* physicsWorld = world.engine->GetSystem<engine::physics::PhysicsWorld>();
  auto ignored = [&](engine::SceneObject* root, const char* child) {
    return physicsWorld->GetIgnoreCollision(
        rampCollider, root->Find(child)->GetComponent<engine::physics::Collider>());
  };
  EXPECT_TRUE(ignored(boost.root, "Body"));
  EXPECT_TRUE(ignored(boost.root, "ScoreBox"));
  EXPECT_TRUE(ignored(older.root, "Body"));
  EXPECT_FALSE(ignored(older.root, "ScoreBox"));
  EXPECT_EQ(boost.car->_ramp.get(), ramp);
}

TEST(VerticalLevelForces, TableByCarAndVariant) {
  struct Row {
    int car, variant;
    float a, c, b;
  };
  // The values stand in the order impulse, force, point offset. Variants change different parts:
  // for car 0 variant 3 halves the force and the offset but keeps the impulse, while car 1 variant
  // 1 changes all three. Cars 3 and 7 share one result.
  for (const Row& r : {Row{0, 0, -150.f, 50.f, -2.f}, Row{0, 3, -150.f, 25.f, -1.f},
                       Row{1, 0, -150.f, 150.f, -4.f}, Row{1, 1, -175.f, 75.f, -2.5f},
                       Row{2, 0, -150.f, 150.f, -4.f}, Row{2, 2, -200.f, 50.f, -2.f},
                       Row{3, 0, -150.f, 15.f, -1.f}, Row{7, 1, -150.f, 15.f, -1.f}}) {
    const VerticalForce f = VerticalForceFor(r.car, r.variant);
    EXPECT_FLOAT_EQ(f.impulseZ, r.a) << r.car << "/" << r.variant;
    EXPECT_FLOAT_EQ(f.forceZ, r.c) << r.car << "/" << r.variant;
    EXPECT_FLOAT_EQ(f.pointOffsetZ, r.b) << r.car << "/" << r.variant;
  }
}

// One physics step of a boost car on a level that is never started (its object
// stays inactive): the impulse comes only above 35 and only on vertical levels.
TEST(VerticalLevelForces, ImpulseEveryStepOnlyHighOnVerticalLevels) {
  struct Row {
    LevelType type;
    float height;
    bool pushed;
  };
  // One row meets both conditions, and each of the others breaks just one: 30 is under the height
  // limit, and a ramp level gets no impulse even at 40.
  for (const Row& r : {Row{LevelType::Vertical, 40.f, true}, Row{LevelType::Vertical, 30.f, false},
                       Row{LevelType::Ramp, 40.f, false}}) {
    CarWorld world;
    // Without gravity the car stays on its side of the height limit for all ten steps, and its
    // speed comes from the impulses alone.
    world.engine->GetSystem<engine::physics::PhysicsWorld>()->SetGravity(Vec3(0.f));
    engine::SceneObject* levelObject = world.engine->CreateObject("Level");
    // An inactive object does not run its script, so the level stays unstarted, yet the car can
    // still read its fields through the pointer.
    levelObject->SetActive(false);
    auto* level = levelObject->AddComponent<GameControllerScript>();
    level->_levelType = r.type;
    // Car 1 with variant 1 is the table entry whose impulse differs from the usual -150, so the
    // result also shows that both values are used.
    level->currentCarId = 1;
    level->_carsVariant = 1;  // impulse -175
    auto car = BuildWheeledCar<BoostCarController>(*world.engine, Vec3(0.f, r.height, 0.f));
    car.car->gameController = level;
    world.Run(10);
    // 10 steps of -175 N·s on 1000 kg.
    EXPECT_NEAR(car.body->velocity().z, r.pushed ? -1.75f : 0.f, 0.01f) << r.height;
  }
}

}  // namespace
}  // namespace rampline::game
