// Every shipped car template, copied into a headless world with the real physics:
// its parts are wired, and it drives, launches, boosts and lands (boost cars) or
// hovers, thrusts, takes off and lands (hover cars) at believable figures.
#include <gtest/gtest.h>

#include <cmath>
#include <iostream>
#include <string>

#include "car_test_support.h"
#include "engine/Template.h"
#include "engine/render/RenderTypes.h"
#include "game/GameTypes.h"
#include "game/cars/CarLayers.h"
#include "game/cars/HoverCarControl.h"

namespace rampline::game {
namespace {

using cartest::CarWorld;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;
using engine::physics::RigidbodyConstraints;

// Instantiates a shipped car template in a fresh headless world, drives it with one injected
// touch, and judges the run by the root's position and the controller's own state. Spawn returns
// null when the template can't be loaded, so both tests assert on its result before using the car.
// The root rotation is read from the template as Euler degrees, or taken as zero if absent, since
// Instantiate gets its pose from the caller. Both type registrations run on each spawn, so they
// must tolerate repeats. Cars travel toward -z, so distances are the earlier z minus the later
// one.
engine::SceneObject* Spawn(CarWorld& world, const std::string& name, Vec3 at) {
  engine::render::RegisterRenderTypes();
  RegisterGameTypes();
  auto t = world.engine->assets().TryLoad<engine::Template>("templates/cars/" + name);
  if (!t) return nullptr;
  const Vec3 euler = t->root().contains("rotation") ? Vec3(t->root()["rotation"][0].get<float>(),
                                                           t->root()["rotation"][1].get<float>(),
                                                           t->root()["rotation"][2].get<float>())
                                                    : Vec3(0.f);
  return world.engine->Instantiate(*t, at, engine::QuatFromEulerDegrees(euler));
}

void ExpectPlayerAndScoreBoxColliders(engine::SceneObject* car) {
  int player = 0, scoreBoxes = 0;
  for (auto* c : car->GetComponentsInChildren<engine::physics::Collider>(true)) {
    // Wheels are left out, so a wheel tagged "Player" can't stand in for the body collider the
    // first count is after.
    if (dynamic_cast<engine::physics::WheelCollider*>(c)) continue;
    if (c->sceneObject().CompareTag("Player") && !c->isTrigger) ++player;
    if (c->sceneObject().CompareTag("ScoreBox") && c->isTrigger) ++scoreBoxes;
  }
  EXPECT_GE(player, 1);
  // Exactly one, while the solid "Player" colliders may be several: a second score trigger on a
  // car fails here.
  EXPECT_EQ(scoreBoxes, 1);
}

class BoostCarTemplate : public ::testing::TestWithParam<std::string> {};

TEST_P(BoostCarTemplate, DrivesLaunchesBoostsAndLandsUpright) {
  CarWorld world(RAMPLINE_CONTENT_DIR);
  // A 60 m deck 5 high, its edge at z = -50, then the ground.
  world.AddBox("Deck", Vec3(0.f, 2.5f, -20.f), Vec3(12.f, 5.f, 60.f));
  // Its top is at y = 0, so leaving the deck is a 5 m drop.
  world.AddBox("Ground", Vec3(0.f, -0.5f, -250.f), Vec3(60.f, 1.f, 500.f));
  // One metre thick, the trigger spans z = -48.5 to -49.5 and ends half a metre before the deck's
  // edge, so the launch is noted while there is still deck below.
  world.AddLauncher(Vec3(0.f, 6.f, -49.f));
  engine::SceneObject* root = Spawn(world, GetParam(), Vec3(0.f, 5.1f, 0.f));
  ASSERT_NE(root, nullptr);
  auto* car = root->GetComponent<BoostCarController>();
  ASSERT_NE(car, nullptr);
  ASSERT_TRUE(car->rigid);
  ASSERT_TRUE(car->COM);
  ASSERT_EQ(car->wheels.size(), 4u);
  for (const Wheel& w : car->wheels) {
    EXPECT_TRUE(w.wheelCollider);
    EXPECT_TRUE(w.wheelModel);
  }
  EXPECT_EQ(car->boostParticles.size(), 2u);
  ExpectPlayerAndScoreBoxColliders(root);
  EXPECT_TRUE(car->engineSource && car->nosClipSource);  // the shipped settings name the clips

  // As the level does: locked sideways, then the press, then the hold.
  car->inputType = InputType::Mobile;
  car->_manualBoostEnabled = false;
  car->rigid->maxAngularVelocity = 10.f;
  // Height, forward travel and pitch stay free, so the car can settle and tip over the edge but
  // can't wander sideways off the 12 m wide deck.
  car->rigid->constraints = RigidbodyConstraints::FreezePositionX |
                            RigidbodyConstraints::FreezeRotationY |
                            RigidbodyConstraints::FreezeRotationZ;
  // 30 frames of 0.02 s give the car 0.6 s to drop the last 0.1 m and settle before the level
  // starts.
  world.Run(30);
  car->StartLevel();
  // No Ended follows, so the finger stays down for the rest of the test.
  world.engine->input().InjectTouch(0, TouchPhase::Began, Vec2(10.f, 10.f));
  int frames = 0;
  // Stepping one frame at a time lets the launch changes below follow directly on the frame that
  // set the flag; 600 frames cap the wait at 12 s.
  while (!car->_leftGround && frames < 600) {
    world.Run(1);
    ++frames;
  }
  ASSERT_TRUE(car->_leftGround) << "never reached the launcher";
  car->rigid->constraints = RigidbodyConstraints::None;  // the level's Launch
  car->SetIsControllable(false);
  // Speed and position are taken before another frame runs, so they belong to the launch and not
  // to the boost.
  const float launchSpeed = car->_speed;
  const float launchZ = root->transform().position().z;
  float topSpeed = 0.f;
  float landedZ = 0.f;
  for (int i = 0; i < 500; ++i) {
    world.Run(1);
    topSpeed = std::max(topSpeed, car->_speed);
    const bool down = root->transform().position().y < 0.8f;
    // Zero means "not landed yet", which works because a landing lies beyond the launcher, far
    // past z = 0. Only the first low frame is kept, so later sliding doesn't stretch the jump.
    if (down && landedZ == 0.f) landedZ = root->transform().position().z;
  }
  const Vec3 end = root->transform().position();
  std::cout << GetParam() << ": launch " << launchSpeed << " km/h after " << frames * 0.02
            << " s, top " << topSpeed << " km/h, landed " << launchZ - landedZ
            << " m past the launcher, " << launchZ - end.z << " m after 10 s"
            << (car->isCrashed ? " (crashed on landing)" : "") << "\n";
  EXPECT_GT(launchSpeed, 50.f);
  EXPECT_LT(launchSpeed, 130.f);
  EXPECT_GT(topSpeed, launchSpeed + 15.f);  // the boost, in the air and against the brakes
  // The ten seconds flown above must be long enough to use up the whole boost.
  EXPECT_FLOAT_EQ(car->boostTime, 0.f);
  ASSERT_NE(landedZ, 0.f) << "never came down";
  EXPECT_GT(launchZ - landedZ, 15.f);
  EXPECT_GT(end.y, -0.5f);  // on the ground, not through it
  // A dot product of 0.5 is the cosine of 60 degrees, so the car may end tilted by anything less
  // than that.
  EXPECT_GT(glm::dot(root->transform().up(), engine::kVec3Up), 0.5f) << "lands upright";
  // Free after the launch, a crashed car slides on locked wheels: a little drift.
  EXPECT_LT(std::fabs(end.x), 0.15f * (launchZ - end.z));
}

// Each name is appended to "templates/cars/" by Spawn; a new template is tested only once it is
// listed here.
INSTANTIATE_TEST_SUITE_P(Shipped, BoostCarTemplate,
                         ::testing::Values("BoostCar0_0", "BoostCar0_1", "BoostCar0_2",
                                           "BoostCar0_3", "BoostCar0_Bonus", "BoostCar1_0",
                                           "BoostCar1_1", "BoostCar1_2", "BoostCar1_3",
                                           "BoostCar1_Bonus"));

class HoverCarTemplate : public ::testing::TestWithParam<std::string> {};

TEST_P(HoverCarTemplate, HoversThrustsTakesOffAndLands) {
  CarWorld world(RAMPLINE_CONTENT_DIR);
  world.AddBox("Deck", Vec3(0.f, 5.f, -40.f), Vec3(14.f, 10.f, 100.f));  // top at 10, edge at -90
  world.AddBox("Ground", Vec3(0.f, -0.5f, -300.f), Vec3(80.f, 1.f, 600.f));
  engine::SceneObject* root = Spawn(world, GetParam(), Vec3(0.f, 11.f, 0.f));
  ASSERT_NE(root, nullptr);
  auto* car = root->GetComponent<HoverCarControl>();
  ASSERT_NE(car, nullptr);
  EXPECT_GE(car->hoverPoints.size(), 4u);
  ExpectPlayerAndScoreBoxColliders(root);
  for (auto* c : root->GetComponentsInChildren<engine::physics::Collider>(true)) {
    EXPECT_EQ(c->sceneObject().layer(), kPlayerLayer);  // its own rays must skip it
  }
  car->inputType = InputType::Mobile;
  // Two seconds without input let the lift settle, so the height read next is a resting one above
  // the deck's top at y = 10.
  world.RunSeconds(2.0);
  const float hover = root->transform().position().y - 10.f;
  EXPECT_GT(hover, 0.3f);
  EXPECT_LT(hover, 2.f);
  EXPECT_FALSE(car->_leftGround);

  // Has to come before the drive: a hover car isn't controllable until its upgrades are applied.
  car->ApplyUpgrades();
  world.engine->input().InjectTouch(0, TouchPhase::Began, Vec2(10.f, 10.f));
  int frames = 0;
  while (!car->_leftGround && frames < 1000) {
    world.Run(1);
    ++frames;
  }
  ASSERT_TRUE(car->_leftGround) << "never took off";
  const float takeOffSpeed = car->_speed;
  const float takeOffZ = root->transform().position().z;
  // The frame count carries on from the take-off loop, so 2000 caps both stages together: a
  // take-off at frame 400 leaves 1600 frames, or 32 s, to land.
  while (!car->_finishPhase && frames < 2000) {
    world.Run(1);
    ++frames;
  }
  ASSERT_TRUE(car->_finishPhase) << "never landed";
  std::cout << GetParam() << ": hovers " << hover << " m up, takes off at " << takeOffSpeed
            << " km/h, lands " << takeOffZ - root->transform().position().z << " m on\n";
  EXPECT_GT(takeOffSpeed, 25.f);  // level 0: the slowest the upgrades start from
  EXPECT_LT(takeOffSpeed, 150.f);
  EXPECT_GT(root->transform().position().y, -0.5f);
}

INSTANTIATE_TEST_SUITE_P(Shipped, HoverCarTemplate,
                         ::testing::Values("HoverCar0_0", "HoverCar0_1", "HoverCar0_2",
                                           "HoverCar0_3", "HoverCar0_Bonus", "HoverCar1_0",
                                           "HoverCar1_1", "HoverCar1_2", "HoverCar1_3",
                                           "HoverCar1_Bonus"));

}  // namespace
}  // namespace rampline::game
