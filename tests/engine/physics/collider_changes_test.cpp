// Colliders changed by game code while the world runs: size, trigger flag, and
// a collider moved under a body, which then carries it.
#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace rampline::engine::physics {
namespace {

using testing::Listener;
using testing::PhysicsFixture;

TEST(ColliderChanges, SizeAndTriggerFlagApplyAtRunTime) {
  PhysicsFixture f;
  SceneObject* ground = f.StaticBox("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(10.f, 1.f, 10.f));
  SceneObject* floor = f.StaticBox("Floor", Vec3(0.f, -5.5f, 0.f), Vec3(10.f, 1.f, 10.f));
  (void)floor;
  Rigidbody* body = f.BoxBody("B", Vec3(0.f, 1.f, 0.f));
  auto* ears = body->sceneObject().AddComponent<Listener>();
  auto* shape = body->sceneObject().GetComponent<BoxCollider>();
  f.Steps(60);
  EXPECT_NEAR(body->sceneObject().transform().position().y, 0.5f, 0.03f);

  shape->size = Vec3(2.f);  // the body's own box grows: it stands higher
  f.Steps(60);
  EXPECT_NEAR(body->sceneObject().transform().position().y, 1.f, 0.03f);

  auto* groundBox = ground->GetComponent<BoxCollider>();
  groundBox->isTrigger = true;  // the ground lets it through and reports the pass
  f.Steps(80);
  EXPECT_NEAR(body->sceneObject().transform().position().y, -4.f, 0.03f);
  EXPECT_EQ(ears->Count("Enter Ground"), 1);
  EXPECT_EQ(ears->Count("Exit Ground"), 1);
  EXPECT_EQ(ears->Count("Begin Floor"), 1);
}

TEST(ColliderChanges, ColliderMovedUnderABodyIsCarriedByIt) {
  PhysicsFixture f;
  Rigidbody* body = f.BoxBody("Carrier", Vec3(0.f), Vec3(1.f));
  body->useGravity = false;
  SceneObject* plate = f.StaticBox("Plate", Vec3(0.f, 0.f, 5.f), Vec3(1.f));
  f.Steps(2);
  EXPECT_EQ(plate->GetComponent<Collider>()->attachedRigidbody(), nullptr);
  plate->SetParent(&body->sceneObject(), true);
  f.Steps(1);
  EXPECT_EQ(plate->GetComponent<Collider>()->attachedRigidbody(), body);
  body->SetVelocity(Vec3(10.f, 0.f, 0.f));
  f.Steps(50);
  RaycastHit hit;
  ASSERT_TRUE(f.world->Raycast(Vec3(10.f, 5.f, 5.f), Vec3(0.f, -1.f, 0.f), hit));
  EXPECT_EQ(hit.object.get(), plate);
  EXPECT_EQ(hit.rigidbody.get(), body);
  EXPECT_NEAR(plate->transform().position().x, 10.f, 1e-3f);
  // The centre of mass moved halfway toward the plate (two equal boxes).
  EXPECT_NEAR(body->centerOfMass().z, 2.5f, 1e-4f);
}

}  // namespace
}  // namespace rampline::engine::physics
