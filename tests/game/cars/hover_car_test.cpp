// The hover car: thrust from both upgrade tracks, lift at the hover points,
// take-off and landing found from the points that lose the ground.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "car_test_support.h"
#include "engine/EngineLog.h"
#include "game/cars/CarLayers.h"
#include "game/cars/HoverCarControl.h"
#include "game/constants/Constants.h"
#include "game/level/GameControllerScript.h"

namespace rampline::game {
namespace {

using cartest::CarWorld;
using engine::TouchPhase;
using engine::Vec2;
using engine::Vec3;
using Keys = Constants::SaveKeys;

// Builds a small hover car in code and checks its thrust, steering, hovering, take-off and landing
// by reading the controller's fields after a few frames. Kinematic cars stay exactly where a test
// puts them, so ground and input can be varied alone; dynamic ones let lift, gravity and drag act.
// Input goes in as touches, and each phase needs a frame of its own to be seen. Upgrade levels are
// written to the world's preferences first, because ApplyUpgrades turns them into thrust and also
// hands over control.
struct HoverCar {
  engine::SceneObject* root = nullptr;
  HoverCarControl* car = nullptr;
  engine::physics::Rigidbody* body = nullptr;
  std::vector<engine::SceneObject*> points;
};

// A 1 kg hover car with four hover points at its bottom corners, on the
// "Player" layer so that its own rays skip it.
HoverCar BuildHoverCar(engine::Engine& engine, Vec3 position, bool kinematic) {
  HoverCar out;
  out.root = engine.CreateObject("HoverCar");
  // Kept inactive until the hover points and input type are filled in, so the component's creation
  // step finds them ready.
  out.root->SetActive(false);
  out.root->SetLayer(kPlayerLayer);
  out.root->transform().SetPosition(position);
  out.body = out.root->AddComponent<engine::physics::Rigidbody>();
  // With 1 kg, a force in newtons equals the acceleration in m/s², which keeps the expected
  // figures easy to work out.
  out.body->mass = 1.f;
  out.body->isKinematic = kinematic;
  engine::SceneObject* shell = engine.CreateObject("Body", out.root);
  shell->SetLayer(kPlayerLayer);
  shell->SetTag("Player");
  shell->transform().SetLocalPosition(Vec3(0.f, 0.25f, 0.f));
  shell->AddComponent<engine::physics::BoxCollider>()->size = Vec3(1.2f, 0.4f, 2.4f);
  out.car = out.root->AddComponent<HoverCarControl>();
  for (float x : {-0.5f, 0.5f}) {
    for (float z : {-1.f, 1.f}) {
      engine::SceneObject* p = engine.CreateObject("HoverPoint", out.root);
      p->SetLayer(kPlayerLayer);
      p->transform().SetLocalPosition(Vec3(x, 0.f, z));
      out.points.push_back(p);
      out.car->hoverPoints.push_back(p);
    }
  }
  out.car->inputType = InputType::Mobile;
  out.root->SetActive(true);
  return out;
}

// One set of saved levels and the thrust expected from it. The rows used fit 100 plus 207 for each
// level, whichever track it is in: 2 + 3 levels give 100 + 5 × 207 = 1135, and four single levels
// give 928.
struct ThrustRow {
  int tires, secretTires, power, secretPower;
  float thrust;
};

TEST(HoverCar, ForwardThrustGrowsWithBothUpgradeTracks) {
  for (const ThrustRow& row : {ThrustRow{0, 0, 0, 0, 100.f}, ThrustRow{2, 0, 3, 0, 1135.f},
                               ThrustRow{1, 1, 1, 1, 928.f}}) {
    // A new world for each row, so neither saved levels nor a held touch carry over.
    CarWorld world;
    world.prefs().SetInt(Keys::TiresLevel, row.tires);
    world.prefs().SetInt(Keys::SecretTiresLevel, row.secretTires);
    world.prefs().SetInt(Keys::PowerLevel, row.power);
    world.prefs().SetInt(Keys::SecretPowerLevel, row.secretPower);
    HoverCar car = BuildHoverCar(*world.engine, Vec3(0.f, 1.f, 0.f), true);
    world.Run(1);
    EXPECT_FALSE(car.car->_isControllable);
    car.car->ApplyUpgrades();
    EXPECT_TRUE(car.car->_isControllable);
    EXPECT_FLOAT_EQ(car.car->_forwardAcl, row.thrust);
    world.engine->input().InjectTouch(0, TouchPhase::Began, Vec2(400.f, 100.f));
    world.Run(1);
    // Full thrust is there on the first frame of the touch, with no ramp-up.
    EXPECT_FLOAT_EQ(car.car->_currThrust, row.thrust);
  }
}

TEST(HoverCar, FirstFrameRestartsTheFrozenClock) {
  CarWorld world;
  world.engine->time().SetTimeScale(0.f);
  BuildHoverCar(*world.engine, Vec3(0.f, 1.f, 0.f), true);
  world.Run(1);
  EXPECT_FLOAT_EQ(world.engine->time().timeScale(), 1.f);
}

TEST(HoverCar, TakesOffOnlyHighWithMoreThanThreePointsOffAndLandsOnceBack) {
  CarWorld world;
  std::vector<std::string> log;
  const int token = engine::EngineLog::Subscribe([&](const engine::LogEntry& e) {
    // Matches only messages that begin with the prefix, so other engine logging can't upset the
    // exact comparison at the end.
    if (e.message.rfind("HOVER CAR", 0) == 0) log.push_back(e.message);
  });
  HoverCar car = BuildHoverCar(*world.engine, Vec3(0.f, 5.f, 0.f), true);
  engine::SceneObject* levelObject = world.engine->CreateObject("Level");
  levelObject->SetActive(false);  // a level that never runs, to receive the reports
  auto* level = levelObject->AddComponent<GameControllerScript>();
  // Chosen to show the reward's scaling: 12.34 × 10 is 123.4, and the landing is expected to leave
  // 123.
  level->_score = 12.34f;
  car.car->gameController = level;
  world.Run(2);
  EXPECT_EQ(car.car->_leftGroundHoverPoints, 4);
  EXPECT_TRUE(car.car->_grounded);  // every point off, but only 5 high

  car.root->transform().SetPosition(Vec3(0.f, 10.f, 0.f));
  std::vector<engine::SceneObject*> pads;
  for (engine::SceneObject* p : car.points) {
    const Vec3 at = p->transform().position();
    // Each pad's top is at y = 9, 1 m below its hover point. At 0.3 m wide, with the points at
    // least 1 m apart, a pad serves one point only.
    pads.push_back(world.AddBox("Pad", Vec3(at.x, 8.5f, at.z), Vec3(0.3f, 1.f, 0.3f)));
  }
  world.Run(2);
  EXPECT_EQ(car.car->_leftGroundHoverPoints, 0);
  for (int gone = 1; gone <= 3; ++gone) {
    // Moving a pad 500 m away takes the ground from a single point, while the car itself stays at
    // its height of 10.
    pads[static_cast<size_t>(gone - 1)]->transform().SetPosition(Vec3(500.f, 0.f, 0.f));
    world.Run(2);
    EXPECT_EQ(car.car->_leftGroundHoverPoints, gone);
    EXPECT_TRUE(car.car->_grounded) << gone << " points off";
  }
  // The fourth point makes the count more than three, and at this height that is a take-off.
  pads[3]->transform().SetPosition(Vec3(500.f, 0.f, 0.f));
  world.Run(2);
  EXPECT_FALSE(car.car->_grounded);
  EXPECT_TRUE(car.car->_leftGround);
  EXPECT_FALSE(car.car->_finishPhase);

  const Vec3 at = car.points[0]->transform().position();
  pads[0]->transform().SetPosition(Vec3(at.x, 8.5f, at.z));  // one point finds ground again
  world.Run(2);
  EXPECT_TRUE(car.car->_finishPhase);
  EXPECT_FALSE(car.car->_isControllable);
  EXPECT_FALSE(level->_updateScore);  // the level stopped counting at the landing
  EXPECT_EQ(level->_reward, 123);
  // Must happen before the test returns: the callback writes to `log`, which is destroyed before
  // `world`, whose shutdown still runs the engine. Keep the checks above as EXPECT, since a
  // failing ASSERT would return early and skip this.
  engine::EngineLog::Unsubscribe(token);
  EXPECT_EQ(log, (std::vector<std::string>{"HOVER CAR: TOOK OFF", "HOVER CAR: LANDED"}));
}

TEST(HoverCar, HoversOverTheGroundAndThrustsWhileTheScreenIsHeld) {
  CarWorld world;
  world.AddGround();
  HoverCar car = BuildHoverCar(*world.engine, Vec3(0.f, 1.f, 0.f), false);
  world.RunSeconds(3.0);
  // The ground's top is y = 0 and the points sit at the root's own height, so this is also the ray
  // distance d: 36 × (1 - d / 2) = 9.81 gives d = 1.455.
  const float y = car.root->transform().position().y;
  // Lift of 4 × 9 × (1 - d / 2) balances 9.81 N at d of about 1.45.
  EXPECT_GT(y, 1.f);
  EXPECT_LT(y, 2.f);
  EXPECT_NEAR(car.root->transform().position().z, 0.f, 0.05f);

  car.car->ApplyUpgrades();
  world.engine->input().InjectTouch(0, TouchPhase::Began, Vec2(400.f, 100.f));
  world.RunSeconds(2.0);
  // 100 N on 1 kg against a drag of 3 per second tends to 33 m/s.
  EXPECT_GT(car.body->velocity().z, 25.f);
  // In km/h: 90 is the same 25 m/s as the limit above, and the 33 m/s it tends to would read about
  // 120.
  EXPECT_GT(car.car->_speed, 90.f);
}

TEST(HoverCar, AfterLandingInputNoLongerMovesTheCarAndCrashesSound) {
  CarWorld world;
  world.AddGround();
  HoverCar car = BuildHoverCar(*world.engine, Vec3(0.f, 1.f, 0.f), false);
  world.RunSeconds(1.0);
  car.car->ApplyUpgrades();
  // Set by hand, so the landed state is tested without flying the car there.
  car.car->_finishPhase = true;  // as after a landing
  car.car->_isControllable = false;
  world.engine->input().InjectTouch(0, TouchPhase::Began, Vec2(400.f, 100.f));
  world.RunSeconds(1.0);
  EXPECT_NEAR(car.body->velocity().z, 0.f, 0.05f);

  // The car may already own sources, so only the increase is checked. No frame runs before the
  // recount, because a one-shot is gone once its frame ends.
  const size_t before = world.Sources(car.root).size();
  car.car->OnContactBegin(engine::Contact{});
  car.car->OnContactBegin(engine::Contact{});  // within 0.1 s: one sound only
  EXPECT_EQ(world.Sources(car.root).size(), before + 1);
  EXPECT_EQ(world.haptics->rigid, 1);
}

TEST(HoverCar, DragSteersAndTheTurnOutlivesTheFinger) {
  for (bool steering : {true, false}) {
    CarWorld world;
    HoverCar car = BuildHoverCar(*world.engine, Vec3(0.f, 1.f, 0.f), true);
    // The kinematic body needs no ground here; without it the car would fall during the frames
    // below.
    world.Run(1);
    car.car->ApplyUpgrades();
    car.car->_steeringEnabled = steering;
    auto& input = world.engine->input();
    const float width = static_cast<float>(world.engine->screen().width);
    input.InjectTouch(0, TouchPhase::Began, Vec2(600.f, 100.f));
    world.Run(1);
    // The drag is a share of the screen width, so the expected -0.5 holds at any resolution.
    input.InjectTouch(0, TouchPhase::Moved, Vec2(600.f - 0.175f * width, 100.f));  // half turn left
    world.Run(1);
    input.InjectTouch(0, TouchPhase::Ended, Vec2(600.f - 0.175f * width, 100.f));
    world.Run(3);
    EXPECT_NEAR(car.car->_turnAxis, -0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(car.car->_aclAxis, 0.f);
    // The switch acts after the input is read: the axis keeps its -0.5 either way, but with
    // steering off none of it reaches the car.
    EXPECT_FLOAT_EQ(car.car->_currTurn, steering ? -0.5f : 0.f) << steering;
  }
}

}  // namespace
}  // namespace rampline::game
