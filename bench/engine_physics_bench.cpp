// One fixed physics step of a course-sized scene (a car on four wheel colliders,
// 40 static boxes, 30 coin triggers, the ground), beside a peer: a bare Bullet
// world with the same shapes stepped the same way, with and without the four
// wheel ray casts, and no game layer. Each reports the median step in a counter.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "engine/Engine.h"
#include "engine/physics/PhysicsWorld.h"
#include "support/Ratios.h"

namespace {

using namespace rampline::engine;
using namespace rampline::engine::physics;

// Times single physics steps of the same course twice, once through the engine's components and
// once in bare Bullet, so the ratio shows what the game layer costs. Both sides take obstacle and
// coin places from the same two functions, let the car settle for 50 steps, and hand a step
// callable to MeasureSteps. Each also sends the car back to the start at the same interval, so
// long and short runs cover the same stretch. The shape sizes are written out separately on the
// two sides and have to be changed together.
constexpr int kStatics = 40;
constexpr int kCoins = 30;
constexpr int kResetEvery = 1000;  // steps: the car goes back to the start

// Alternates sides while drifting towards +x: box 0 is at x = -6, z = 10 and box 1 at x = 6.1, z =
// 22. The left box nearest the car's line is number 38 at x = -2.2; its face at -1.2 still clears
// the car's half width of 0.9.
Vec3 StaticPlace(int i) { return Vec3((i % 2 ? 6.f : -6.f) + 0.1f * i, 1.f, 10.f + 12.f * i); }
// Coins lie on the car's line, from z = 8 to z = 443, so it drives through them.
Vec3 CoinPlace(int i) { return Vec3(0.f, 1.f, 8.f + 15.f * i); }

// Times each call on its own and reports the median, so a rare slow step, such as one that resets
// the car, hardly moves the result.
template <class Step>
void MeasureSteps(benchmark::State& state, Step&& step) {
  std::vector<double> samples;
  // Room for 65536 samples keeps the vector from reallocating during most runs.
  samples.reserve(1 << 16);
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    step();
    samples.push_back(
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
            .count());
  }
  // Finds the middle element without a full sort. With an even count it is the upper of the middle
  // two: index 2 of 4.
  std::nth_element(samples.begin(), samples.begin() + samples.size() / 2, samples.end());
  state.counters["median_us"] = samples[samples.size() / 2];
}

void CourseFixedStep(benchmark::State& state) {
  EngineConfig config;
  Engine engine(std::move(config));
  PhysicsWorld& world = InstallPhysics(engine);
  SceneObject* ground = engine.CreateObject("Ground");
  // The ground box is 1 high and centred at -0.5, so its top is at y = 0. It runs from z = -50 to
  // 550, past the last obstacle at 478.
  ground->transform().SetPosition(Vec3(0.f, -0.5f, 250.f));
  ground->AddComponent<BoxCollider>()->size = Vec3(40.f, 1.f, 600.f);
  for (int i = 0; i < kStatics; ++i) {
    SceneObject* o = engine.CreateObject("Obstacle");
    o->transform().SetPosition(StaticPlace(i));
    o->AddComponent<BoxCollider>()->size = Vec3(2.f, 2.f, 2.f);
  }
  for (int i = 0; i < kCoins; ++i) {
    SceneObject* o = engine.CreateObject("Coin");
    o->transform().SetPosition(CoinPlace(i));
    auto* s = o->AddComponent<SphereCollider>();
    s->isTrigger = true;
    s->radius = 0.5f;
  }
  SceneObject* car = engine.CreateObject("Car");
  car->transform().SetPosition(Vec3(0.f, 0.2f, 0.f));
  auto* body = car->AddComponent<Rigidbody>();
  body->mass = 1000.f;
  // The body collider and the wheels sit on child objects of the car, which carries the Rigidbody.
  SceneObject* shell = engine.CreateObject("Body", car);
  auto* box = shell->AddComponent<BoxCollider>();
  box->size = Vec3(1.8f, 0.8f, 4.f);
  box->center = Vec3(0.f, 0.7f, 0.f);
  std::vector<WheelCollider*> wheels;
  for (const Vec3& p : {Vec3(-0.85f, 0.45f, 1.4f), Vec3(0.85f, 0.45f, 1.4f),
                        Vec3(-0.85f, 0.45f, -1.4f), Vec3(0.85f, 0.45f, -1.4f)}) {
    SceneObject* w = engine.CreateObject("Wheel", car);
    w->transform().SetLocalPosition(p);
    auto* wheel = w->AddComponent<WheelCollider>();
    wheel->radius = 0.35f;
    wheel->suspensionDistance = 0.2f;
    wheel->motorTorque = 150.f;
    wheels.push_back(wheel);
  }
  for (int i = 0; i < 50; ++i) world.FixedStep(engine, Time::kFixedDeltaTime);  // settle
  int steps = 0;
  MeasureSteps(state, [&] {
    // Runs before every 1000th step. The velocities are cleared too, or the car would leave the
    // start at its old speed.
    if (++steps % kResetEvery == 0) {
      car->transform().SetPositionAndRotation(Vec3(0.f, 0.2f, 0.f), kQuatIdentity);
      body->SetVelocity(Vec3(0.f));
      body->SetAngularVelocity(Vec3(0.f));
    }
    world.FixedStep(engine, Time::kFixedDeltaTime);
  });
  // Distance since the last reset, a quick check that the car really drives.
  state.counters["z"] = car->transform().position().z;
}
BENCHMARK(CourseFixedStep)->Unit(benchmark::kMicrosecond);

// The same shapes in a bare Bullet world: a dynamic compound chassis held up by
// four spring forces at the wheel points, statics, contact-free coin objects.
void PeerBareBulletStep(benchmark::State& state, bool wheelRays) {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher(&config);
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
  world.setGravity(btVector3(0, -9.81f, 0));
  // Bullet keeps raw pointers, so these two vectors own the shapes and objects for as long as the
  // world uses them.
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btCollisionObject>> objects;
  auto addStatic = [&](btCollisionShape* shape, const btVector3& at, bool trigger) {
    auto o = std::make_unique<btCollisionObject>();
    o->setCollisionShape(shape);
    o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
    o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                         (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    world.addCollisionObject(o.get());
    objects.push_back(std::move(o));
  };
  // Bullet takes half extents: 20, 0.5, 300 is the engine's 40 x 1 x 600 ground.
  shapes.push_back(std::make_unique<btBoxShape>(btVector3(20.f, 0.5f, 300.f)));
  addStatic(shapes.back().get(), btVector3(0, -0.5f, 250.f), false);
  for (int i = 0; i < kStatics; ++i) {
    shapes.push_back(std::make_unique<btBoxShape>(btVector3(1.f, 1.f, 1.f)));
    const Vec3 p = StaticPlace(i);
    addStatic(shapes.back().get(), btVector3(p.x, p.y, p.z), false);
  }
  for (int i = 0; i < kCoins; ++i) {
    shapes.push_back(std::make_unique<btSphereShape>(0.5f));
    const Vec3 p = CoinPlace(i);
    addStatic(shapes.back().get(), btVector3(p.x, p.y, p.z), true);
  }
  btBoxShape chassisBox(btVector3(0.9f, 0.4f, 2.f));
  btCompoundShape chassis;
  chassis.addChildShape(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.3f, 0)),
                        &chassisBox);
  btVector3 inertia;
  chassis.calculateLocalInertia(1000.f, inertia);
  btRigidBody car(btRigidBody::btRigidBodyConstructionInfo(1000.f, nullptr, &chassis, inertia));
  car.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.45f, 0)));
  // Keeps Bullet from putting a slow car to sleep, which would make the steps cheaper than the
  // engine's.
  car.setActivationState(DISABLE_DEACTIVATION);
  world.addRigidBody(&car);
  const btVector3 spots[] = {
      {-0.85f, 0.05f, 1.4f}, {0.85f, 0.05f, 1.4f}, {-0.85f, 0.05f, -1.4f}, {0.85f, 0.05f, -1.4f}};
  auto step = [&] {
    for (const btVector3& s : spots) {
      const btVector3 from = car.getWorldTransform() * s;
      // A quarter of the car's weight, 2452.5 N, so four wheels together cancel gravity.
      float lift = 1000.f * 9.81f / 4.f;
      if (wheelRays) {
        // The length 0.55 is the engine wheel's radius 0.35 plus suspension 0.2. At the start
        // height the ray runs from y = 0.5 to -0.05, just through the ground's top.
        btCollisionWorld::ClosestRayResultCallback ray(from, from - btVector3(0, 0.55f, 0));
        world.rayTest(from, from - btVector3(0, 0.55f, 0), ray);
        if (!ray.hasHit()) lift = 0.f;
      }
      // applyForce wants the point relative to the centre of mass, not in world space.
      car.applyForce(btVector3(0, lift, 0), from - car.getCenterOfMassPosition());
    }
    car.applyCentralForce(btVector3(0, 0, 500.f));
    // Zero substeps makes Bullet advance by exactly the time given, one step per call, with no
    // accumulation.
    world.stepSimulation(Time::kFixedDeltaTime, 0, Time::kFixedDeltaTime);
  };
  for (int i = 0; i < 50; ++i) step();
  int steps = 0;
  MeasureSteps(state, [&] {
    if (++steps % kResetEvery == 0) {
      car.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.45f, 0)));
      car.setLinearVelocity(btVector3(0, 0, 0));
      car.setAngularVelocity(btVector3(0, 0, 0));
    }
    step();
  });
  // The car and the objects are destroyed before the world, being declared after it, so they have
  // to be taken out first.
  world.removeRigidBody(&car);
  for (auto& o : objects) world.removeCollisionObject(o.get());
}
void PeerBareBulletStepNoRays(benchmark::State& state) { PeerBareBulletStep(state, false); }
void PeerBareBulletStepWithWheelRays(benchmark::State& state) { PeerBareBulletStep(state, true); }
BENCHMARK(PeerBareBulletStepNoRays)->Unit(benchmark::kMicrosecond);
BENCHMARK(PeerBareBulletStepWithWheelRays)->Unit(benchmark::kMicrosecond);

RAMPLINE_BENCH_RATIO("course physics step", "CourseFixedStep", "PeerBareBulletStepWithWheelRays");

}  // namespace
