// Rigid bodies: falling and resting, force modes, drag, constraints, centre of mass.
#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace rampline::engine::physics {
namespace {

using testing::Listener;
using testing::PhysicsFixture;

// A body of each shape falls onto the ground, comes to rest on it, and both
// objects hear the contact begin exactly once.
TEST(BodyMotion, FallsAndComesToRestOnTheGround) {
  struct Case {
    const char* shape;
    float restHeight;  // of the object's origin
  };
  for (const Case& c : {Case{"Box", 0.5f}, Case{"Sphere", 0.5f}, Case{"Capsule", 1.f}}) {
    PhysicsFixture f;
    SceneObject* ground = f.StaticBox("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(20.f, 1.f, 20.f));
    auto* groundEars = ground->AddComponent<Listener>();
    SceneObject* o = f.engine->CreateObject("Faller");
    o->transform().SetPosition(Vec3(0.f, 4.f, 0.f));
    const std::string shape = c.shape;
    if (shape == "Box") o->AddComponent<BoxCollider>();
    if (shape == "Sphere") o->AddComponent<SphereCollider>();
    if (shape == "Capsule") o->AddComponent<CapsuleCollider>();
    auto* body = o->AddComponent<Rigidbody>();
    auto* ears = o->AddComponent<Listener>();
    f.Steps(20);
    EXPECT_NEAR(o->transform().position().y, 4.f - 0.5f * 9.81f * 0.16f, 0.05f)
        << c.shape;  // free fall
    f.Steps(180);
    EXPECT_NEAR(o->transform().position().y, c.restHeight, 0.03f) << c.shape;
    EXPECT_LT(glm::length(body->velocity()), 0.05f) << c.shape;
    EXPECT_EQ(ears->Count("Begin Ground"), 1) << c.shape;
    EXPECT_EQ(groundEars->Count("Begin Faller"), 1) << c.shape;
    ASSERT_FALSE(ears->contacts.empty());
    const Contact& hit = ears->contacts.front();
    EXPECT_EQ(hit.otherTag, "Untagged");
    EXPECT_EQ(hit.otherObject.get(), ground);
    EXPECT_EQ(hit.otherBody.get(), nullptr);  // the ground has no body
    ASSERT_FALSE(hit.points.empty());
    EXPECT_GT(hit.points.front().normal.y, 0.9f) << "normal points toward the receiver";
    EXPECT_LT(hit.relativeVelocity.y, -3.f) << "falling at impact";
  }
}

// Each force mode gives a 2 kg body 1 m/s in one step; drag then takes its share.
TEST(BodyMotion, ForceModesAndDrag) {
  struct Case {
    ForceMode mode;
    Vec3 value;
    float drag;
    float expected;
  };
  for (const Case& c : {Case{ForceMode::Impulse, Vec3(2.f, 0.f, 0.f), 0.f, 1.f},
                        Case{ForceMode::VelocityChange, Vec3(1.f, 0.f, 0.f), 0.f, 1.f},
                        Case{ForceMode::Force, Vec3(100.f, 0.f, 0.f), 0.f, 1.f},
                        Case{ForceMode::Acceleration, Vec3(50.f, 0.f, 0.f), 0.f, 1.f},
                        // v *= 1 - drag * dt before the next step.
                        Case{ForceMode::VelocityChange, Vec3(1.f, 0.f, 0.f), 5.f, 0.9f}}) {
    PhysicsFixture f;
    Rigidbody* body = f.BoxBody("B", Vec3(0.f), Vec3(1.f), 2.f);
    body->useGravity = false;
    body->drag = c.drag;
    f.Steps(1);
    body->AddForce(c.value, c.mode);
    if (c.mode == ForceMode::Force || c.mode == ForceMode::Acceleration) f.Steps(1);
    if (c.drag > 0.f) f.Steps(1);
    EXPECT_NEAR(body->velocity().x, c.expected, 1e-4f) << static_cast<int>(c.mode);
  }
}

// Frozen axes hold while forces and torques push the body; cleared at run time,
// the body moves along them.
TEST(BodyMotion, ConstraintsHoldTheAxesWhileForcesPush) {
  PhysicsFixture f;
  Rigidbody* body = f.BoxBody("B", Vec3(1.f, 2.f, 3.f));
  body->useGravity = false;
  body->constraints = RigidbodyConstraints::FreezePositionX |
                      RigidbodyConstraints::FreezePositionZ | RigidbodyConstraints::FreezeRotation;
  // Another body strikes it from the side, off centre.
  Rigidbody* striker = f.BoxBody("S", Vec3(-2.f, 2.3f, 3.f));
  striker->useGravity = false;
  striker->SetVelocity(Vec3(10.f, 0.f, 0.f));
  for (int i = 0; i < 50; ++i) {
    body->AddForce(Vec3(30.f, 10.f, -30.f));
    body->AddTorque(Vec3(5.f, 5.f, 5.f));
    body->AddForceAtPosition(Vec3(0.f, 0.f, 20.f), Vec3(1.5f, 2.f, 3.f));
    f.Steps(1);
  }
  const Vec3 p = body->sceneObject().transform().position();
  EXPECT_EQ(p.x, 1.f);
  EXPECT_EQ(p.z, 3.f);
  EXPECT_GT(p.y, 2.5f) << "free axis moves";
  const Quat q = body->sceneObject().transform().rotation();
  EXPECT_NEAR(std::fabs(q.w), 1.f, 1e-6f);
  EXPECT_EQ(glm::length(body->angularVelocity()), 0.f);

  body->constraints = RigidbodyConstraints::FreezePositionZ;  // X and rotation free again
  for (int i = 0; i < 10; ++i) {
    body->AddForce(Vec3(30.f, 0.f, -30.f));
    body->AddTorque(Vec3(0.f, 5.f, 0.f));
    f.Steps(1);
  }
  EXPECT_GT(body->sceneObject().transform().position().x, 1.1f);
  EXPECT_EQ(body->sceneObject().transform().position().z, 3.f);
  EXPECT_GT(std::fabs(body->angularVelocity().y), 0.1f);
}

// The centre of mass comes from the colliders until set; it reads in local space,
// a push there does not turn the body, and the angular speed stays under its limit.
TEST(BodyMotion, CentreOfMassAndAngularLimit) {
  PhysicsFixture f;
  SceneObject* o = f.engine->CreateObject("B");
  o->transform().SetPosition(Vec3(5.f, 0.f, 0.f));
  o->AddComponent<BoxCollider>()->center = Vec3(0.f, 1.f, 0.f);
  auto* body = o->AddComponent<Rigidbody>();
  body->useGravity = false;
  EXPECT_EQ(body->centerOfMass(), Vec3(0.f, 1.f, 0.f));
  EXPECT_EQ(body->worldCenterOfMass(), Vec3(5.f, 1.f, 0.f));
  body->SetCenterOfMass(Vec3(0.f, 0.f, 2.f));
  EXPECT_EQ(body->centerOfMass(), Vec3(0.f, 0.f, 2.f));
  body->AddForceAtPosition(Vec3(0.f, 0.f, 10.f), body->worldCenterOfMass(), ForceMode::Impulse);
  f.Steps(5);
  EXPECT_NEAR(glm::length(body->angularVelocity()), 0.f, 1e-5f);
  EXPECT_GT(body->velocity().z, 9.f);
  // The object origin stays where the body's frame puts it.
  EXPECT_NEAR(o->transform().position().x, 5.f, 1e-4f);

  body->maxAngularVelocity = 3.f;
  body->angularDrag = 0.f;
  body->AddTorque(Vec3(0.f, 1000.f, 0.f), ForceMode::VelocityChange);
  f.Steps(2);
  EXPECT_NEAR(glm::length(body->angularVelocity()), 3.f, 1e-3f);
}

}  // namespace
}  // namespace rampline::engine::physics

namespace rampline::engine::physics {
namespace {

// A body at rest falls asleep; a push wakes it, and so does its ground moving away.
TEST(BodyMotion, SleepsAtRestAndWakes) {
  PhysicsFixture f;
  SceneObject* ground = f.StaticBox("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(10.f, 1.f, 10.f));
  Rigidbody* body = f.BoxBody("B", Vec3(0.f, 0.5f, 0.f));
  f.Steps(200);
  EXPECT_TRUE(body->IsSleeping());
  body->AddForce(Vec3(0.f, 0.f, 5.f), ForceMode::VelocityChange);
  EXPECT_FALSE(body->IsSleeping());
  body->Sleep();
  EXPECT_TRUE(body->IsSleeping());
  EXPECT_EQ(glm::length(body->velocity()), 0.f);
  ground->transform().SetPosition(Vec3(0.f, -3.f, 0.f));
  f.Steps(30);
  EXPECT_FALSE(body->IsSleeping());
  EXPECT_LT(body->sceneObject().transform().position().y, -0.5f) << "fell after its ground";
}

// Relative forces and torques act along the body's own axes: turned 90° about
// up, its forward is world +X and its right is world -Z.
TEST(BodyMotion, RelativeForcesUseTheBodyAxes) {
  struct Case {
    bool torque;
    Vec3 local;
    Vec3 world;
  };
  for (const Case& c : {Case{false, Vec3(0.f, 0.f, 1.f), Vec3(1.f, 0.f, 0.f)},
                        Case{false, Vec3(1.f, 0.f, 0.f), Vec3(0.f, 0.f, -1.f)},
                        Case{true, Vec3(1.f, 0.f, 0.f), Vec3(0.f, 0.f, -1.f)},
                        Case{true, Vec3(0.f, 1.f, 0.f), Vec3(0.f, 1.f, 0.f)}}) {
    PhysicsFixture f;
    Rigidbody* body = f.BoxBody("B", Vec3(0.f));
    body->useGravity = false;
    body->angularDrag = 0.f;
    body->sceneObject().transform().SetRotation(QuatFromEulerDegrees(Vec3(0.f, 90.f, 0.f)));
    f.Steps(1);
    if (c.torque) {
      body->AddRelativeTorque(c.local, ForceMode::VelocityChange);
    } else {
      body->AddRelativeForce(c.local, ForceMode::VelocityChange);
    }
    const Vec3 got = c.torque ? body->angularVelocity() : body->velocity();
    EXPECT_NEAR(glm::length(got - c.world), 0.f, 1e-5f) << c.torque << " " << c.local.x;
  }
}

// With the clock stopped the world takes no step: nothing falls.
TEST(BodyMotion, StoppedClockRunsNoStep) {
  PhysicsFixture f;
  Rigidbody* body = f.BoxBody("B", Vec3(0.f, 5.f, 0.f));
  f.Steps(1);
  const int64_t steps = f.world->stepCount();
  const Vec3 before = body->sceneObject().transform().position();
  f.engine->time().SetTimeScale(0.f);
  for (int i = 0; i < 30; ++i) f.engine->RunFrame(1.0 / 60.0);
  EXPECT_EQ(f.world->stepCount(), steps);
  EXPECT_EQ(body->sceneObject().transform().position(), before);
  f.engine->time().SetTimeScale(1.f);
  f.Steps(5);
  EXPECT_LT(body->sceneObject().transform().position().y, before.y);
}

// A kinematic body moved with MovePosition pushes a dynamic one out of its way
// and reports the contact; its object ends where it was sent.
TEST(BodyMotion, KinematicMovePositionPushes) {
  PhysicsFixture f;
  Rigidbody* pusher = f.BoxBody("Pusher", Vec3(0.f, 0.f, 0.f), Vec3(1.f));
  pusher->isKinematic = true;
  auto* pusherEars = pusher->sceneObject().AddComponent<Listener>();
  Rigidbody* box = f.BoxBody("Box", Vec3(0.f, 0.f, 1.5f), Vec3(1.f));
  box->useGravity = false;
  for (int i = 1; i <= 50; ++i) {
    pusher->MovePosition(Vec3(0.f, 0.f, 0.04f * static_cast<float>(i)));
    f.Steps(1);
  }
  EXPECT_NEAR(pusher->sceneObject().transform().position().z, 2.f, 1e-5f);
  EXPECT_GT(box->sceneObject().transform().position().z, 2.9f);
  EXPECT_EQ(pusherEars->Count("Begin Box"), 1);
}

}  // namespace
}  // namespace rampline::engine::physics
