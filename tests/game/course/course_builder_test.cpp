// The horizontal course builder: where it lays the obstacles, which templates it
// uses in turn, the bonus course, the variant-1 drop in scenes 3 and 4, and the end
// ramp and barrier beyond the row.
#include <gtest/gtest.h>

#include <cmath>

#include "course_fixture.h"
#include "game/course/CreateRampObstacles.h"
#include "game/course/ObstacleScript.h"

namespace rampline::game::testing {
namespace {

using Json = nlohmann::json;
using engine::Vec3;

// Heading about the vertical axis, from the forward direction.
float Yaw(const engine::SceneObject& o) {
  // The angle is measured from +z towards +x, so a forward of (0, 0, 1) gives 0 and (1, 0, 0)
  // gives 90. The factor turns radians into degrees.
  const Vec3 f = o.transform().forward();
  return std::atan2(f.x, f.z) * 57.2957795f;
}

// The Trigger child carries an ObstacleScript with no gcScript set. A test that finds one there
// therefore knows the builder filled it in on the copy.
Json ObstacleTemplate(const std::string& name, Vec3 at) {
  return {
      {"name", name},
      {"position", {at.x, at.y, at.z}},
      {"children", Json::array({{{"name", "Trigger"},
                                 {"components", Json::array({{{"type", "ObstacleScript"}}})}}})}};
}

class CourseBuilder : public CourseFixture {
 protected:
  void SetUp() override {
    CourseFixture::SetUp();
    // Each template has its own offsets, so a copy made from the wrong one shows in its position
    // as well as its name. The z of 9 is there to be ignored: were it added to the row's z, the
    // check in the normal course test would fail.
    Write("templates/ObstacleA.json", ObstacleTemplate("ObstacleA", {1.f, 0.5f, 9.f}));
    Write("templates/ObstacleB.json", ObstacleTemplate("ObstacleB", {-2.f, 0.f, 0.f}));
    Write("templates/ObstacleC.json", ObstacleTemplate("ObstacleC", {0.f, 1.f, 0.f}));
    Write("templates/Bonus.json", ObstacleTemplate("Bonus", {0.f, 2.f, 0.f}));
  }

  // Each call replaces the engine, so the builder, level and copies of an earlier call must not be
  // used after it. Tests that loop over cases fetch everything again from the returned builder.
  CreateRampObstacles* Build(int stageInCycle, int carVariant) {
    MakeEngine();
    // The ramp names its end ramp and barrier by id, though both stand later in the list. It
    // starts at (0.5, 2, 40), and the expected positions in the tests are worked out from that
    // point.
    LoadObjects(Json::array({
        {{"name", "GameController"},
         {"id", "gc"},
         {"components", Json::array({{{"type", "GameControllerScript"}}})}},
        {{"name", "Ramp"},
         {"position", {0.5, 2, 40}},
         {"scale", {1, 1, 2}},
         {"components",
          Json::array({{{"type", "CreateRampObstacles"},
                        {"barrier", "barrier"},
                        {"endRamp", "endRamp"},
                        {"obstaclePrefabs",
                         {"templates/ObstacleA", "templates/ObstacleB", "templates/ObstacleC"}},
                        {"bonusLevelPrefab", "templates/Bonus"}}})}},
        {{"name", "EndRamp"}, {"id", "endRamp"}},
        {{"name", "Barrier"}, {"id", "barrier"}},
    }));
    level = engine->FindObjectOfType<GameControllerScript>();
    auto* builder = engine->FindObject("Ramp")->GetComponent<CreateRampObstacles>();
    // The row is laid by this direct call. No frame runs between loading the scene and the checks,
    // so the positions seen are those the builder set.
    builder->CreateRamps(stageInCycle, level, carVariant);
    return builder;
  }

  GameControllerScript* level = nullptr;
};

TEST_F(CourseBuilder, NormalCourseCyclesTemplatesDownTheCourse) {
  struct Case {
    int stage;  // stage in cycle, normal levels: scene 0 has 9 obstacles, scene 2 has 14
    int count;
  };
  // Even stages are the normal levels and half the stage is the scene, so stage 4 plays scene 2.
  // Neither 9 nor 14 needs to be a multiple of three: the template cycle simply stops where the
  // row ends.
  for (const Case& c : {Case{0, 9}, Case{4, 14}}) {
    CreateRampObstacles* builder = Build(c.stage, 0);
    const auto& placed = builder->placed();
    // This must stop the test on a mismatch, since the loop below indexes the list up to the
    // expected count.
    ASSERT_EQ(static_cast<int>(placed.size()), c.count) << c.stage;
    const char* names[] = {"ObstacleA", "ObstacleB", "ObstacleC"};
    const Vec3 own[] = {{1.f, 0.5f, 9.f}, {-2.f, 0.f, 0.f}, {0.f, 1.f, 0.f}};
    for (int i = 0; i < c.count; ++i) {
      engine::SceneObject* copy = placed[static_cast<size_t>(i)].get();
      ASSERT_NE(copy, nullptr);
      EXPECT_EQ(copy->name(), names[i % 3]) << i;
      const Vec3 p = copy->transform().position();
      // x and y from the template's own position, z down the course from the ramp.
      EXPECT_NEAR(p.x, 0.5f + own[i % 3].x, 1e-4f) << i;
      // For the first copy of ObstacleA this is 2 + 0.5 + 0.1 = 2.6: ramp height, the template's
      // own height and a fixed lift.
      EXPECT_NEAR(p.y, 2.f + own[i % 3].y + 0.1f, 1e-4f) << i;
      // The row runs towards negative z in steps of 8. The first obstacle stands at 40 - 15 = 25
      // and the ninth at 40 - 64 - 15 = -39.
      EXPECT_NEAR(p.z, 40.f - 8.f * static_cast<float>(i) - 15.f, 1e-4f) << i;
      const float yaw = Yaw(*copy);
      // The turn varies, so only its range is checked: at most 30 degrees either side of 90. The
      // extra 0.01 leaves room for rounding.
      EXPECT_LE(std::fabs(engine::DeltaAngleDegrees(yaw, 90.f)), 30.01f) << i;
      auto* trigger = copy->Find("Trigger")->GetComponent<ObstacleScript>();
      EXPECT_EQ(trigger->gcScript.get(), level) << i;
    }
    // With 9 obstacles the end ramp stands at 40 - 72 - 17.5 = -49.5 and the barrier at -79.5;
    // with 14 they stand at -89.5 and -119.5.
    const float end = 40.f - 8.f * static_cast<float>(c.count) - 17.5f;
    EXPECT_NEAR(builder->endRamp->transform().position().z, end, 1e-4f);
    EXPECT_NEAR(builder->endRamp->transform().position().x, 0.5f, 1e-4f);
    EXPECT_NEAR(builder->barrier->transform().position().z, end - 30.f, 1e-4f);
    EXPECT_EQ(builder->transform().position().y, 2.f);
  }
}

TEST_F(CourseBuilder, BonusCourseLaysTwelveBonusObstaclesWithLittleTurn) {
  CreateRampObstacles* builder = Build(1, 0);
  const auto& placed = builder->placed();
  ASSERT_EQ(placed.size(), 12u);
  for (size_t i = 0; i < placed.size(); ++i) {
    engine::SceneObject* copy = placed[i].get();
    EXPECT_EQ(copy->name(), "Bonus");
    // Bonus obstacles keep the spacing of 8 but start 22.5 from the ramp, so they run from 17.5
    // down to 40 - 88 - 22.5 = -70.5.
    EXPECT_NEAR(copy->transform().position().z, 40.f - 8.f * static_cast<float>(i) - 22.5f, 1e-4f);
    EXPECT_LE(std::fabs(engine::DeltaAngleDegrees(Yaw(*copy), 90.f)), 5.01f);
  }
  // The end ramp follows the builder's own numbers: 8 × 12 + 30 from the ramp.
  EXPECT_NEAR(builder->endRamp->transform().position().z, 40.f - 96.f - 30.f, 1e-4f);
  const Vec3 scale = builder->transform().localScale();
  // The ramp was loaded with scale (1, 1, 2). Width and height change on the bonus course, while
  // the length of 2 stays.
  EXPECT_EQ(scale, Vec3(3.f, 3.5f, 2.f));
}

TEST_F(CourseBuilder, VariantOneDropsTheRampInScenesThreeAndFourOnNormalLevelsOnly) {
  struct Case {
    int stage;
    int variant;
    float y;
  };
  // Stages 6 and 8 are scenes 3 and 4, where the ramp goes from 2 down to 1.75. The other cases
  // each break one condition: variant 0, the bonus stage 7, and scenes 2 and 5 on either side of
  // the range.
  for (const Case& c : {Case{6, 1, 1.75f}, Case{8, 1, 1.75f}, Case{8, 0, 2.f}, Case{7, 1, 2.f},
                        Case{4, 1, 2.f}, Case{10, 1, 2.f}}) {
    CreateRampObstacles* builder = Build(c.stage, c.variant);
    EXPECT_NEAR(builder->transform().position().y, c.y, 1e-5f) << c.stage << " " << c.variant;
    // The row is laid before the drop, from the ramp's first height.
    EXPECT_NEAR(builder->placed().front()->transform().position().y,
                c.stage % 2 ? 4.1f : 2.f + 0.5f + 0.1f, 1e-4f);
  }
}

}  // namespace
}  // namespace rampline::game::testing
