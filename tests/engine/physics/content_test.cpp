// Physics components from content: a scene with mesh, capsule and box colliders
// and a template of a body with a trigger child and a wheel, loaded through the
// scene builder; bad values fail with their place in the file.
#include <gtest/gtest.h>

#include "engine/SceneBuilder.h"
#include "physics_test_support.h"

namespace rampline::engine::physics {
namespace {

using testing::PhysicsFixture;

TEST(PhysicsContent, SceneAndTemplateLoadAndSimulate) {
  PhysicsFixture f;
  ASSERT_TRUE(f.engine->LoadSceneNow("PhysicsCourse"));
  SceneObject* crate = f.engine->FindObject("Crate");
  ASSERT_NE(crate, nullptr);
  auto* body = crate->GetComponent<Rigidbody>();
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->mass, 4.f);
  EXPECT_EQ(body->drag, 0.5f);
  EXPECT_EQ(body->constraints,
            RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
  EXPECT_EQ(body->centerOfMass(), Vec3(0.f, -0.25f, 0.f));
  auto* sensor = crate->Find("Sensor")->GetComponent<SphereCollider>();
  ASSERT_NE(sensor, nullptr);
  EXPECT_TRUE(sensor->isTrigger);
  EXPECT_EQ(sensor->radius, 1.5f);
  EXPECT_EQ(sensor->attachedRigidbody(), body);
  auto* wheel = crate->Find("Wheel")->GetComponent<WheelCollider>();
  ASSERT_NE(wheel, nullptr);
  EXPECT_FALSE(wheel->enabled());
  EXPECT_EQ(wheel->suspensionSpring.spring, 20000.f);
  EXPECT_EQ(wheel->suspensionSpring.targetPosition, 0.4f);
  EXPECT_EQ(wheel->sidewaysFriction.extremumSlip, 0.25f);
  EXPECT_EQ(wheel->sidewaysFriction.stiffness, 2.f);
  EXPECT_EQ(wheel->sidewaysFriction.asymptoteValue, 0.75f) << "unset fields keep their defaults";

  // The crate falls onto the cube mesh (scaled to 30 × 1 × 30) and rests on it.
  f.Steps(150);
  EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.03f);
  // The hand-made ramp mesh and the capsule answer ray casts.
  RaycastHit hit;
  ASSERT_TRUE(f.world->Raycast(Vec3(6.f, 5.f, 1.f), Vec3(0.f, -1.f, 0.f), hit));
  EXPECT_EQ(hit.object->name(), "Ramp");
  EXPECT_NEAR(hit.point.y, 0.5f, 1e-3f);
  ASSERT_TRUE(f.world->Raycast(Vec3(-10.f, 1.f, 0.f), Vec3(1.f, 0.f, 0.f), hit));
  EXPECT_EQ(hit.object->name(), "Pillar");
  EXPECT_NEAR(hit.distance, 4.7f, 1e-3f);
}

TEST(PhysicsContent, BadValuesFailWithTheirPlace) {
  struct Case {
    const char* component;
    const char* where;
  };
  for (const Case& c :
       {Case{R"({"type": "Rigidbody", "constraints": ["FreezeSideways"]})", "constraints"},
        Case{R"({"type": "Rigidbody", "constraints": 1})", "constraints"},
        Case{R"({"type": "BoxCollider", "size": [1, 2]})", "size"},
        Case{R"({"type": "WheelCollider", "forwardFriction": {"grip": 1}})", "forwardFriction"}}) {
    PhysicsFixture f;
    LoadContext ctx(*f.engine, "scenes/Bad.json");
    const Json root = Json::parse(std::string(R"({"objects": [{"name": "X", "components": [)") +
                                  c.component + "]}]}");
    try {
      SceneBuilder::BuildScene(*f.engine, "scenes/Bad.json", root, nullptr);
      ADD_FAILURE() << c.component;
    } catch (const ContentError& e) {
      EXPECT_NE(std::string(e.what()).find(c.where), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace rampline::engine::physics
