// Ray casts and box overlaps: nearest and all hits, layer masks, triggers
// skipped on request, hit details, and static colliders that follow their object.
#include <gtest/gtest.h>

#include "physics_test_support.h"

namespace rampline::engine::physics {
namespace {

using testing::PhysicsFixture;

// Along +Z: a trigger at 5, a body's box at 10 (layer 8), a static wall at 15.
struct Lane {
  explicit Lane(PhysicsFixture& f) {
    trigger = f.Trigger("Sensor", Vec3(0.f, 0.f, 5.f), Vec3(2.f));
    body = f.BoxBody("Crate", Vec3(0.f, 0.f, 10.f), Vec3(2.f));
    body->useGravity = false;
    body->isKinematic = true;
    body->sceneObject().SetLayer(8);
    wall = f.StaticBox("Wall", Vec3(0.f, 0.f, 15.f), Vec3(4.f, 4.f, 2.f));
  }
  SceneObject* trigger;
  Rigidbody* body;
  SceneObject* wall;
};

TEST(Queries, RaycastNearestHitFollowsMaskAndTriggerChoice) {
  struct Case {
    int mask;
    QueryTriggerInteraction triggers;
    bool globalHitsTriggers;
    const char* expected;  // nullptr: no hit
    float distance;
  };
  const int notCrate = ~(1 << 8);
  for (const Case& c : {Case{kAllLayers, QueryTriggerInteraction::Collide, false, "Sensor", 4.f},
                        Case{kAllLayers, QueryTriggerInteraction::Ignore, true, "Crate", 9.f},
                        Case{kAllLayers, QueryTriggerInteraction::UseGlobal, true, "Sensor", 4.f},
                        Case{kAllLayers, QueryTriggerInteraction::UseGlobal, false, "Crate", 9.f},
                        Case{notCrate, QueryTriggerInteraction::Ignore, true, "Wall", 14.f},
                        Case{1 << 5, QueryTriggerInteraction::Collide, true, nullptr, 0.f}}) {
    PhysicsFixture f;
    Lane lane(f);
    f.world->queriesHitTriggers = c.globalHitsTriggers;
    RaycastHit hit;
    const bool got =
        f.world->Raycast(Vec3(0.f), Vec3(0.f, 0.f, 2.f), hit, 100.f, c.mask, c.triggers);
    ASSERT_EQ(got, c.expected != nullptr) << c.mask;
    if (!got) continue;
    EXPECT_EQ(hit.object->name(), c.expected);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(hit.point.z, c.distance, 1e-3f);
    EXPECT_NEAR(hit.normal.z, -1.f, 1e-4f);
    EXPECT_EQ(hit.collider.get(), hit.object->GetComponent<Collider>());
    EXPECT_EQ(hit.rigidbody.get(), std::string(c.expected) == "Crate" ? lane.body : nullptr);
  }
}

TEST(Queries, RaycastAllIsSortedAndStopsAtMaxDistance) {
  PhysicsFixture f;
  Lane lane(f);
  auto names = [](const std::vector<RaycastHit>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.object->name());
    return out;
  };
  EXPECT_EQ(names(f.world->RaycastAll(Vec3(0.f), Vec3(0.f, 0.f, 1.f), 100.f, kAllLayers,
                                      QueryTriggerInteraction::Collide)),
            (std::vector<std::string>{"Sensor", "Crate", "Wall"}));
  EXPECT_EQ(names(f.world->RaycastAll(Vec3(0.f), Vec3(0.f, 0.f, 1.f), 12.f, kAllLayers,
                                      QueryTriggerInteraction::Ignore)),
            (std::vector<std::string>{"Crate"}));
  // Backwards from behind the wall.
  EXPECT_EQ(names(f.world->RaycastAll(Vec3(0.f, 0.f, 30.f), Vec3(0.f, 0.f, -1.f))),
            (std::vector<std::string>{"Wall", "Crate", "Sensor"}));
  RaycastHit hit;
  EXPECT_FALSE(f.world->Raycast(Vec3(0.f), Vec3(0.f, 0.f, 1.f), hit, 3.f));
  EXPECT_FALSE(f.world->Raycast(Vec3(0.f), Vec3(0.f), hit)) << "no direction, no hit";
}

// A ground box a kilometre across, turned a little: rays read its surface to the
// millimetre wherever they start, and left and right of the centre alike.
TEST(Queries, RaycastOnALargeBoxIsExact) {
  PhysicsFixture f;
  f.StaticBox("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(1600.f, 1.f, 2400.f), Vec3(0.f, 30.f, 0.f));
  for (const Vec3 from : {Vec3(0.8f, 1.f, -11.f), Vec3(-0.8f, 1.f, -11.f), Vec3(310.f, 0.6f, 420.f),
                          Vec3(-5.f, 3.f, -700.f)}) {
    RaycastHit hit;
    ASSERT_TRUE(f.world->Raycast(from, Vec3(0.f, -1.f, 0.f), hit, 5.f)) << from.x;
    EXPECT_NEAR(hit.point.y, 0.f, 1e-3f) << from.x << " " << from.z;
    EXPECT_NEAR(hit.distance, from.y, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-5f);
  }
  // A ray starting inside the box finds no surface ahead, as for any convex shape.
  RaycastHit inside;
  EXPECT_FALSE(f.world->Raycast(Vec3(0.f, -0.5f, 0.f), Vec3(0.f, -1.f, 0.f), inside, 0.3f));
}

TEST(Queries, OverlapBoxAndMovedStaticColliders) {
  PhysicsFixture f;
  Lane lane(f);
  auto names = [](const std::vector<Collider*>& found) {
    std::vector<std::string> out;
    for (const auto* c : found) out.push_back(c->sceneObject().name());
    return out;
  };
  EXPECT_EQ(names(f.world->OverlapBox(Vec3(0.f, 0.f, 7.5f), Vec3(0.5f, 0.5f, 2.f), kQuatIdentity,
                                      kAllLayers, QueryTriggerInteraction::Collide)),
            (std::vector<std::string>{"Sensor", "Crate"}));
  EXPECT_EQ(names(f.world->OverlapBox(Vec3(0.f, 0.f, 7.5f), Vec3(0.5f, 0.5f, 2.f), kQuatIdentity,
                                      kAllLayers, QueryTriggerInteraction::Ignore)),
            (std::vector<std::string>{"Crate"}));
  // Turned 90° about Y, the long box reaches sideways and misses both.
  EXPECT_TRUE(f.world
                  ->OverlapBox(Vec3(0.f, 0.f, 7.5f), Vec3(0.5f, 0.5f, 2.f),
                               QuatFromEulerDegrees(Vec3(0.f, 90.f, 0.f)))
                  .empty());
  EXPECT_FALSE(f.world->CheckBox(Vec3(0.f, 20.f, 0.f), Vec3(1.f)));

  // A static collider follows its object when game code moves it.
  lane.wall->transform().SetPosition(Vec3(0.f, 0.f, 25.f));
  f.Steps(1);
  RaycastHit hit;
  ASSERT_TRUE(f.world->Raycast(Vec3(0.f, 0.f, 12.f), Vec3(0.f, 0.f, 1.f), hit));
  EXPECT_NEAR(hit.distance, 12.f, 1e-3f);
  // A disabled collider is not found.
  lane.wall->GetComponent<Collider>()->SetEnabled(false);
  EXPECT_FALSE(f.world->Raycast(Vec3(0.f, 0.f, 12.f), Vec3(0.f, 0.f, 1.f), hit));
}

}  // namespace
}  // namespace rampline::engine::physics
