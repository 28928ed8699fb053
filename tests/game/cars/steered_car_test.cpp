// The steered car's upgrades, drive and ground test, and the older ramp car's
// upgrade scaling.
#include <gtest/gtest.h>

#include "car_test_support.h"
#include "game/cars/RampCarController.h"
#include "game/cars/SimpleCarController.h"
#include "game/constants/Constants.h"

namespace rampline::game {
namespace {

using cartest::BuildWheeledCar;
using cartest::CarWorld;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;
using engine::physics::RigidbodyConstraints;
using Keys = Constants::SaveKeys;

// Completes the code-built four-wheel car with the fields the steered controller needs, then
// checks its upgrades, braking, steering and ground test; the older ramp car is checked at the end
// for its scaling and boost. The shared builder returns an already active car, so the fields are
// filled after the creation step but before a frame runs. Saved levels must be in the preferences
// before ApplyUpgrades reads them, and that call also releases the brakes' hold by making the car
// controllable. The ground test relies on the probe, a trigger so that it carries no weight.
cartest::BuiltCar<SimpleCarController> BuildSteeredCar(CarWorld& world, Vec3 at) {
  auto built = BuildWheeledCar<SimpleCarController>(*world.engine, at);
  SimpleCarController& c = *built.car;
  // The builder makes the wheels in the order front left, front right, rear left, rear right, with
  // +z as the front.
  c.frontDriverW = built.wheels[0];
  c.frontPassengerW = built.wheels[1];
  c.rearDriverW = built.wheels[2];
  c.rearPassengerW = built.wheels[3];
  c.frontDriverT = built.root->Find("Model0");
  c.rearPassengerT = built.root->Find("Model3");
  auto* probe = world.engine->CreateObject("GroundProbe", built.root);
  auto* box = probe->AddComponent<engine::physics::BoxCollider>();
  box->isTrigger = true;
  box->center = Vec3(0.f, -0.1f, 0.f);
  // Around its lowered centre the box reaches from 0.35 below the root to 0.15 above it.
  box->size = Vec3(1.6f, 0.5f, 3.6f);
  c.groundCollider = box;
  c.inputType = InputType::Mobile;
  return built;
}

// The rows fit a first level worth 0.1 and each later one 0.94 of the one before: two levels give
// 0.1 + 0.094 = 0.194, and ten give 0.769. The sum tends to 0.1 / 0.06 = 1.6667, which the row of
// 200 levels reaches within the tolerance.
TEST(SteeredCar, TyreLevelsRaiseGripWithDiminishingReturns) {
  struct Row {
    int tires, secretTires;
    float added;
  };
  for (const Row& r : {Row{0, 0, 0.f}, Row{1, 0, 0.1f}, Row{1, 1, 0.194f}, Row{10, 0, 0.769f},
                       Row{200, 0, 1.6667f}}) {
    CarWorld world;
    world.prefs().SetInt(Keys::TiresLevel, r.tires);
    world.prefs().SetInt(Keys::SecretTiresLevel, r.secretTires);
    auto car = BuildSteeredCar(world, Vec3(0.f, 5.f, 0.f));
    car.car->baseStiffness = 1.2f;
    car.car->ApplyUpgrades();
    for (auto* wheel : car.wheels) {
      EXPECT_NEAR(wheel->forwardFriction.stiffness, 1.2f + r.added, 0.0005f) << r.tires;
      // Tyre levels must leave the sideways grip alone.
      EXPECT_FLOAT_EQ(wheel->sidewaysFriction.stiffness, 1.f);
    }
  }
}

TEST(SteeredCar, PowerLevelsRaiseMotorForceOnTheDrivenPair) {
  struct Row {
    Transmission transmission;
    bool front, rear;
  };
  // One wheel speaks for each pair below: wheel 0 for the front and wheel 3 for the rear.
  for (const Row& r : {Row{Transmission::Front, true, false}, Row{Transmission::Back, false, true},
                       Row{Transmission::FourWheels, true, true}}) {
    CarWorld world;
    world.AddGround();
    world.prefs().SetInt(Keys::PowerLevel, 3);
    world.prefs().SetInt(Keys::SecretPowerLevel, 1);
    auto car = BuildSteeredCar(world, Vec3(0.f, 0.3f, 0.f));
    car.car->transmission = r.transmission;
    car.car->ApplyUpgrades();
    // Three normal levels and one secret level count together here.
    EXPECT_FLOAT_EQ(car.car->motorForce, 1600.f);
    world.engine->input().InjectTouch(0, TouchPhase::Began, Vec2(10.f, 10.f));
    world.Run(2);
    EXPECT_FLOAT_EQ(car.wheels[0]->motorTorque, r.front ? 1600.f : 0.f);
    EXPECT_FLOAT_EQ(car.wheels[3]->motorTorque, r.rear ? 1600.f : 0.f);
    // The hold lifts the brake even from a wheel that isn't driven, as wheel 1 is with rear drive.
    EXPECT_FLOAT_EQ(car.wheels[1]->brakeTorque, 0.f);
  }
}

TEST(SteeredCar, BrakesWhileNotControllableAndSteersByDragging) {
  CarWorld world;
  world.AddGround();
  auto car = BuildSteeredCar(world, Vec3(0.f, 0.3f, 0.f));
  world.Run(3);
  // Before the upgrades are applied the car isn't controllable, so the full brake is on at each
  // wheel.
  for (auto* wheel : car.wheels) EXPECT_FLOAT_EQ(wheel->brakeTorque, 10000.f);
  car.car->ApplyUpgrades();
  auto& input = world.engine->input();
  const float width = static_cast<float>(world.engine->screen().width);
  input.InjectTouch(0, TouchPhase::Began, Vec2(600.f, 100.f));
  world.Run(1);
  // A drag of a whole screen width goes well past the steering range, so the axis must stop at 1
  // and the front wheels at 30 degrees.
  input.InjectTouch(0, TouchPhase::Moved, Vec2(600.f + width, 100.f));  // far right: full lock
  world.Run(1);
  EXPECT_FLOAT_EQ(car.car->m_horizontalInput, 1.f);
  EXPECT_FLOAT_EQ(car.wheels[0]->steerAngle, 30.f);
  EXPECT_FLOAT_EQ(car.wheels[1]->steerAngle, 30.f);
  EXPECT_FLOAT_EQ(car.wheels[2]->steerAngle, 0.f);
  input.InjectTouch(0, TouchPhase::Ended, Vec2(600.f + width, 100.f));
  world.Run(1);
  // The steering recentres within one frame of the finger lifting, unlike the hover car's, which
  // keeps its turn.
  EXPECT_FLOAT_EQ(car.car->m_horizontalInput, 0.f);
  EXPECT_FLOAT_EQ(car.car->m_verticalInput, 0.f);
  // The wheel models follow their colliders.
  engine::Vec3 pose;
  engine::Quat rotation;
  car.wheels[0]->GetWorldPose(pose, rotation);
  EXPECT_LT(glm::length(car.root->Find("Model0")->transform().position() - pose), 0.05f);
}

TEST(SteeredCar, GroundTestReportsTakeOffOnceAndTheFirstLandingOnly) {
  CarWorld world;
  world.AddBox("Deck", Vec3(0.f, -0.5f, 5.f), Vec3(20.f, 1.f, 30.f));     // top at 0, to z 20
  // It starts at z = 20, where the deck ends, so the car drops 6 m onto it.
  world.AddBox("Floor", Vec3(0.f, -6.5f, 80.f), Vec3(20.f, 1.f, 120.f));  // top at -6
  auto car = BuildSteeredCar(world, Vec3(0.f, 0.3f, 0.f));
  world.Run(20);
  car.car->ApplyUpgrades();
  car.car->steeringEnabled = false;  // as with the remote switch off
  car.body->constraints = RigidbodyConstraints::FreezePositionX |
                          RigidbodyConstraints::FreezeRotationY |
                          RigidbodyConstraints::FreezeRotationZ;
  EXPECT_FALSE(car.car->_leftGround);
  world.engine->input().InjectTouch(0, TouchPhase::Began, Vec2(10.f, 10.f));
  for (int i = 0; i < 600 && !car.car->_leftGround; ++i) world.Run(1);
  ASSERT_TRUE(car.car->_leftGround);
  EXPECT_GT(car.root->transform().position().z, 17.f);
  // Take-off gives back only the yaw; sideways movement and roll stay locked until the landing.
  EXPECT_EQ(car.body->constraints,
            RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezeRotationZ);
  EXPECT_FALSE(car.car->_finishBoxCast);
  // 300 frames allow 6 s, ample for a 6 m fall, which takes about 1.1 s from rest.
  for (int i = 0; i < 300 && !car.car->_finishBoxCast; ++i) world.Run(1);
  ASSERT_TRUE(car.car->_finishBoxCast);
  EXPECT_FALSE(car.car->_isControllable);
  EXPECT_EQ(car.body->constraints, RigidbodyConstraints::None);
  EXPECT_TRUE(car.car->IsFalling());
  // Well below the deck's top at 0, so the landing reported is the one on the lower floor.
  EXPECT_LT(car.root->transform().position().y, -4.f);
  // Later bounces report nothing more: the ground test has stopped.
  car.body->SetVelocity(Vec3(0.f, 6.f, 3.f));
  world.RunSeconds(1.0);
  EXPECT_TRUE(car.car->_finishBoxCast);
  EXPECT_FALSE(car.car->_isControllable);
}

// The factor is 1 + 9 × level / 100, held at 10 from level 100 on: level 50 gives 1 + 4.5 = 5.5.
TEST(RampCar, UpgradeFactorRunsFromOneToTenOverAHundredLevels) {
  struct Row {
    int level;
    float factor;
  };
  for (const Row& r : {Row{0, 1.f}, Row{50, 5.5f}, Row{100, 10.f}, Row{150, 10.f}}) {
    EXPECT_FLOAT_EQ(RampCarController::UpgradeFactor(r.level), r.factor) << r.level;
  }
  CarWorld world;
  world.AddGround();
  world.prefs().SetInt(Keys::PowerLevel, 40);
  world.prefs().SetInt(Keys::SecretPowerLevel, 10);
  auto car = BuildWheeledCar<RampCarController>(*world.engine, Vec3(0.f, 0.3f, 0.f));
  car.car->inputType = InputType::Mobile;
  world.engine->input().InjectTouch(0, TouchPhase::Began, Vec2(10.f, 10.f));
  world.Run(2);
  // Levels 40 and 10 add up to 50, so the torque is 1000 × 5.5. No ApplyUpgrades call is needed
  // for this car.
  EXPECT_FLOAT_EQ(car.wheels[0]->motorTorque, 5500.f);
}

TEST(RampCar, WholeBoostFiresWithoutAHold) {
  CarWorld world;
  world.AddGround();
  // The ground is flat here, so it is the trigger and not a drop that marks the car as having left
  // the ground.
  world.AddLauncher(Vec3(0.f, 1.f, 8.f));
  auto car = BuildWheeledCar<RampCarController>(*world.engine, Vec3(0.f, 0.3f, 0.f));
  car.car->inputType = InputType::Mobile;
  auto& input = world.engine->input();
  input.InjectTouch(0, TouchPhase::Began, Vec2(10.f, 10.f));
  for (int i = 0; i < 300 && !car.car->_leftGround; ++i) world.Run(1);
  ASSERT_TRUE(car.car->_useBoost);
  car.car->SetIsControllable(false);
  // The finger lifts right after the launch, yet the boost has to run on to its end.
  input.InjectTouch(0, TouchPhase::Ended, Vec2(10.f, 10.f));
  world.RunSeconds(1.0);
  // One second in, 2 s remain, so the boost starts at about 3 s; the tolerance covers two or so
  // steps of 0.02 s.
  EXPECT_NEAR(car.car->boostTime, 2.f, 0.05f);
  // Together with the first second this makes 3.1 s, just past the end, where the time must stop
  // at exactly zero.
  world.RunSeconds(2.1);
  EXPECT_FLOAT_EQ(car.car->boostTime, 0.f);
  EXPECT_FALSE(car.car->_useBoost);
}

}  // namespace
}  // namespace rampline::game
