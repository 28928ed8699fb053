// A four-wheel car on wheel colliders: rest, grip set at run time, a ramp jump
// with landing and braking, a run up a concave curve, and the same run
// twice to the last bit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "physics_test_support.h"

namespace rampline::engine::physics {
namespace {

using testing::Car;
using testing::PhysicsFixture;

int Grounded(const Car& car) {
  int n = 0;
  for (const auto* w : car.wheels) n += w->isGrounded() ? 1 : 0;
  return n;
}

// At rest the four suspensions carry the car's weight on the ground collider;
// a trigger under the car and the car's own shell do not count as ground.
TEST(WheelCar, RestsOnItsWheels) {
  PhysicsFixture f;
  SceneObject* ground = f.StaticBox("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(40.f, 1.f, 40.f));
  f.Trigger("Mat", Vec3(0.f, 0.1f, 0.f), Vec3(4.f, 0.2f, 6.f));
  Car car = f.MakeCar(Vec3(0.f, 0.2f, 0.f));
  f.Steps(150);
  ASSERT_EQ(Grounded(car), 4);
  float load = 0.f;
  for (const auto* w : car.wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->GetGroundHit(hit));
    EXPECT_EQ(hit.collider.get(), ground->GetComponent<Collider>());
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);
    EXPECT_NEAR(hit.point.y, 0.f, 1e-3f);
    load += hit.force;
    Vec3 pos;
    Quat rot;
    w->GetWorldPose(pos, rot);
    EXPECT_NEAR(pos.y, w->radius, 0.01f) << "the visible wheel touches the ground";
  }
  EXPECT_NEAR(load, 1000.f * 9.81f, 1000.f * 9.81f * 0.03f);
  EXPECT_LT(glm::length(car.body->velocity()), 0.02f);

  // Steering turns the visible wheel about its up axis.
  car.wheels[0]->steerAngle = 30.f;
  Vec3 pos;
  Quat rot;
  car.wheels[0]->GetWorldPose(pos, rot);
  const Vec3 heading = rot * kVec3Forward;
  EXPECT_NEAR(heading.x, std::sin(glm::radians(30.f)), 1e-3f);
}

// Sideways grip follows the stiffness set at run time: none lets a push slide
// the car away, full grip holds it.
TEST(WheelCar, SidewaysStiffnessAppliesAtRunTime) {
  struct Case {
    float stiffness;
    bool slides;
  };
  for (const Case& c : {Case{1.f, false}, Case{0.f, true}}) {
    PhysicsFixture f;
    f.StaticBox("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(40.f, 1.f, 40.f));
    Car car = f.MakeCar(Vec3(0.f, 0.2f, 0.f));
    f.Steps(100);
    for (auto* w : car.wheels) {
      w->sidewaysFriction.stiffness = c.stiffness;
      w->brakeTorque = 5000.f;
    }
    for (int i = 0; i < 50; ++i) {
      car.body->AddForce(Vec3(2000.f, 0.f, 0.f));  // a fifth of the weight, sideways
      f.Steps(1);
    }
    const float x = car.root->transform().position().x;
    if (c.slides) {
      EXPECT_GT(x, 1.f) << c.stiffness;
    } else {
      EXPECT_LT(std::fabs(x), 0.05f) << c.stiffness;
    }
  }
}

// At 60 m/s on its wheels the car passes a 10 cm gate: one enter, one exit,
// on both sides, and it stays on its wheels.
TEST(WheelCar, PassesAThinGateAtSixtyMetresPerSecond) {
  PhysicsFixture f;
  f.StaticBox("Ground", Vec3(0.f, -0.5f, 150.f), Vec3(40.f, 1.f, 400.f));
  SceneObject* gate = f.Trigger("Gate", Vec3(0.f, 1.f, 60.f), Vec3(8.f, 2.f, 0.1f));
  auto* gateEars = gate->AddComponent<testing::Listener>();
  Car car = f.MakeCar(Vec3(0.f, 0.2f, 0.f));
  auto* carEars = car.root->AddComponent<testing::Listener>();
  f.Steps(50);
  car.body->SetVelocity(Vec3(0.f, 0.f, 60.f));
  for (auto* w : car.wheels) w->motorTorque = 300.f;
  f.Steps(100);
  EXPECT_GT(car.root->transform().position().z, 120.f);
  EXPECT_EQ(Grounded(car), 4);
  EXPECT_GT(car.root->transform().up().y, 0.99f);
  EXPECT_EQ(gateEars->events, (std::vector<std::string>{"Enter Body", "Exit Body"}));
  EXPECT_EQ(carEars->events, (std::vector<std::string>{"Enter Gate", "Exit Gate"}));
}

// A curved ramp of mesh triangles, 8 m wide: flat ground from z = -40 to 0, then
// `segments` facets along a circle of `radius` rising to `degrees`.
SceneObject* QuarterPipe(PhysicsFixture& f, float radius, float degrees, int segments) {
  SceneObject* o = f.engine->CreateObject("QuarterPipe");
  auto* mesh = o->AddComponent<MeshCollider>();
  auto row = [&](float y, float z) {
    mesh->vertices.push_back(Vec3(-4.f, y, z));
    mesh->vertices.push_back(Vec3(4.f, y, z));
  };
  row(0.f, -40.f);
  for (int i = 0; i <= segments; ++i) {
    const float a = glm::radians(degrees) * static_cast<float>(i) / static_cast<float>(segments);
    row(radius * (1.f - std::cos(a)), radius * std::sin(a));
  }
  for (int i = 0; i + 1 < static_cast<int>(mesh->vertices.size()) / 2; ++i) {
    const int a = 2 * i, b = a + 1, c = a + 2, d = a + 3;
    mesh->triangles.insert(mesh->triangles.end(), {a, c, b, b, c, d});
  }
  return o;
}

// A car whose wheels hang below its shell, coasting into a 30° curve of 30 m
// radius: the curve rises under the front wheels faster than the suspension lifts
// the car, so their mounts sink under the surface for a while. Every wheel keeps
// the ground all the way up, whatever the speed.
TEST(WheelCar, KeepsItsWheelsOnAConcaveCurve) {
  constexpr float kRadius = 30.f;
  constexpr float kDegrees = 30.f;
  for (float speed : {4.f, 7.f, 10.f, 13.f}) {
    PhysicsFixture f;
    QuarterPipe(f, kRadius, kDegrees, 16);
    Car car = f.MakeCar(Vec3(0.f, 0.2f, -6.f));
    car.root->Find("Body")->GetComponent<BoxCollider>()->center = Vec3(0.f, 1.f, 0.f);
    f.Steps(50);
    ASSERT_EQ(Grounded(car), 4) << speed;
    car.body->SetVelocity(Vec3(0.f, 0.f, speed));
    int inCurve = 0;
    int lost = 0;
    float lastZ = car.root->transform().position().z;
    // Both axles on the curve, until the car stops climbing.
    for (int i = 0; i < 400; ++i) {
      f.Steps(1);
      const float z = car.root->transform().position().z;
      if (z <= lastZ) break;
      lastZ = z;
      if (z < 2.f || z > kRadius * std::sin(glm::radians(kDegrees)) - 2.f) continue;
      ++inCurve;
      lost += 4 - Grounded(car);
    }
    EXPECT_GT(inCurve, 20) << speed;
    EXPECT_EQ(lost, 0) << speed;
  }
}

// A stiffly sprung car whose shell ignores the curve (only the wheels carry it),
// coasting fast into a long 35° curve: the suspension takes up the curve's push
// as the surface rises under the wheels, so the car rides on the surface instead
// of sinking through it.
TEST(WheelCar, RidesAFastCurveOnItsSuspension) {
  constexpr float kRadius = 65.f;
  constexpr float kDegrees = 35.f;
  PhysicsFixture f;
  SceneObject* pipe = QuarterPipe(f, kRadius, kDegrees, 40);
  Car car = f.MakeCar(Vec3(0.f, 0.2f, -30.f));
  f.world->IgnoreCollision(pipe->GetComponent<Collider>(),
                           car.root->Find("Body")->GetComponent<BoxCollider>());
  for (auto* w : car.wheels) {
    w->suspensionSpring.spring = 75000.f;
    w->suspensionSpring.damper = 6000.f;
  }
  f.Steps(50);
  ASSERT_EQ(Grounded(car), 4);
  const float restHeight = car.root->transform().position().y;
  car.body->SetVelocity(Vec3(0.f, 0.f, 32.f));
  float deepest = 0.f;
  int inCurve = 0;
  for (int i = 0; i < 200; ++i) {
    f.Steps(1);
    const Vec3 p = car.root->transform().position();
    if (p.z < 2.f) continue;
    if (p.z > kRadius * std::sin(glm::radians(kDegrees)) - 2.f) break;
    ++inCurve;
    const float surface = kRadius - std::sqrt(kRadius * kRadius - p.z * p.z);
    deepest = std::min(deepest, p.y - surface - restHeight);
  }
  EXPECT_GT(inCurve, 20);
  // Never deeper than the suspension's travel below where it rests on the flat.
  EXPECT_GT(deepest, -car.wheels[0]->suspensionDistance) << "sank " << -deepest << " m";
}

struct JumpResult {
  bool climbed = false;  // all wheels on the ramp, nose up
  bool flew = false;     // half a second with no wheel on anything, high up
  bool landed = false;   // all wheels down again, upright, past the ramp
  float stoppedSpeed = -1.f;
  Vec3 position{0.f};
  Quat rotation{1.f, 0.f, 0.f, 0.f};
  Vec3 velocity{0.f};
};

// Ground, a 20° ramp from z = 20 (8 m wide, 20 m long, its top 6.8 m up), and
// the car driving at it with motor torque until it has landed; then braking.
JumpResult RunRampJump() {
  JumpResult r;
  PhysicsFixture f;
  f.StaticBox("Ground", Vec3(0.f, -0.5f, 100.f), Vec3(60.f, 1.f, 400.f));
  const float a = glm::radians(20.f);
  const Vec3 normal(0.f, std::cos(a), -std::sin(a));
  const Vec3 top(0.f, 10.f * std::sin(a), 20.f + 10.f * std::cos(a));
  f.StaticBox("Ramp", top - normal * 0.25f, Vec3(8.f, 0.5f, 20.f), Vec3(-20.f, 0.f, 0.f));
  Car car = f.MakeCar(Vec3(0.f, 0.2f, 0.f));
  for (auto* w : car.wheels) w->motorTorque = 600.f;
  int airborne = 0;
  for (int i = 0; i < 600 && !r.landed; ++i) {
    f.Steps(1);
    const Transform& t = car.root->transform();
    const int grounded = Grounded(car);
    if (grounded == 4 && t.position().z > 22.f && t.position().z < 36.f && t.up().y < 0.96f)
      r.climbed = true;
    airborne = grounded == 0 && t.position().y > 3.f ? airborne + 1 : 0;
    if (airborne >= 25) r.flew = true;
    if (r.flew && grounded == 4 && t.up().y > 0.95f && t.position().z > 40.f) r.landed = true;
  }
  for (auto* w : car.wheels) {
    w->motorTorque = 0.f;
    w->brakeTorque = 3000.f;
  }
  f.Steps(500);
  r.stoppedSpeed = glm::length(car.body->velocity());
  r.position = car.root->transform().position();
  r.rotation = car.root->transform().rotation();
  r.velocity = car.body->velocity();
  return r;
}

TEST(WheelCar, DrivesUpARampFliesLandsOnItsWheelsAndBrakesToAStop) {
  const JumpResult r = RunRampJump();
  EXPECT_TRUE(r.climbed);
  EXPECT_TRUE(r.flew);
  EXPECT_TRUE(r.landed);
  EXPECT_LT(r.stoppedSpeed, 0.05f);
}

// Same inputs, same run: positions, rotations and velocities equal bit for bit.
TEST(WheelCar, TwoRunsEndAtTheSameBits) {
  const JumpResult first = RunRampJump();
  const JumpResult second = RunRampJump();
  EXPECT_EQ(std::memcmp(&first.position, &second.position, sizeof(Vec3)), 0);
  EXPECT_EQ(std::memcmp(&first.rotation, &second.rotation, sizeof(Quat)), 0);
  EXPECT_EQ(std::memcmp(&first.velocity, &second.velocity, sizeof(Vec3)), 0);
  EXPECT_GT(first.position.z, 40.f);
}

}  // namespace
}  // namespace rampline::engine::physics
