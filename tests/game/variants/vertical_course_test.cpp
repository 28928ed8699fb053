// The vertical course as the player sees it: the coins on the way up stay small on the
// screen and clear of the boost bar, and a car that flies off the tower comes down in
// the street between the city's blocks, not against a wall and not past the city's end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "course_world.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "game/course/CoinScript.h"
#include "game/ui/TurboBar.h"

namespace rampline::game::testing {
namespace {

using engine::Vec2;
using engine::Vec3;

constexpr int kNormalStage = 2;  // CityStreet-Vertical's normal level
constexpr int kBonusStage = 3;   // and its bonus level

struct Box {
  Vec3 lo, hi;
};

// The city blocks round the street beyond the tower, as world boxes.
std::vector<Box> CityBlocks(engine::Engine& engine) {
  std::vector<Box> out;
  engine::SceneObject* city = engine.FindObject("Skyline");
  if (!city) return out;
  for (const auto& block : city->children()) {
    if (block->name().rfind("Block", 0) != 0) continue;
    const Vec3 at = block->transform().position(), half = block->transform().lossyScale() * 0.5f;
    out.push_back({at - half, at + half});
  }
  return out;
}

float DistanceTo(const Box& b, const Vec3& p) {
  return glm::length(glm::max(glm::max(b.lo - p, p - b.hi), Vec3(0.f)));
}

TEST(VerticalCourse, ACarComingDownLandsInTheStreetBetweenTheBlocks) {
  for (int upgrade : {0, 4, 8, 12}) {
    CourseWorld world({{"TiresLevel", upgrade}, {"PowerLevel", upgrade}});
    GameControllerScript* level = world.Load(kNormalStage);
    ASSERT_NE(level, nullptr);
    const std::vector<Box> blocks = CityBlocks(*world.engine);
    ASSERT_GT(blocks.size(), 20u);
    level->StartLevel();
    world.Hold(true);
    float nearest = std::numeric_limits<float>::max(), top = 0.f;
    for (int i = 0; i < 40 * 60 && !level->_endCountdown; ++i) {
      world.Frame();
      const Vec3 car = level->_car->transform().position();
      top = std::max(top, car.y);
      for (const Box& b : blocks) nearest = std::min(nearest, DistanceTo(b, car));
    }
    ASSERT_TRUE(level->_endCountdown) << "upgrade " << upgrade << ": the attempt never ended";
    ASSERT_GT(top, 30.f) << "upgrade " << upgrade << ": the car never left the tower";
    // No wall in the way: the car's centre kept more than a car's length from every block.
    EXPECT_GT(nearest, 4.f) << "upgrade " << upgrade;
    // Where it came down there are blocks either side: a street, not the open plane.
    const Vec3 end = level->_car->transform().position();
    bool left = false, right = false;
    for (const Box& b : blocks) {
      if (end.z < b.lo.z - 20.f || end.z > b.hi.z + 20.f) continue;
      left = left || b.hi.x < end.x;
      right = right || b.lo.x > end.x;
    }
    EXPECT_TRUE(left && right) << "upgrade " << upgrade << ": the car came down at z " << end.z
                               << ", outside the city";
  }
}

// Every coin ahead of the camera on the way up, at both screen shapes, in the normal
// and the bonus level: its picture (the face's diameter over its depth, in pixels of
// the screen height) stays under a tenth of the screen's height, and never lies over
// the boost bar.
TEST(VerticalCourse, CoinsStaySmallAndClearOfTheBoostBar) {
  struct Shape {
    int width, height;
  };
  for (const Shape shape : {Shape{540, 960}, Shape{1280, 720}}) {
    for (int stage : {kNormalStage, kBonusStage}) {
      CourseWorld world;
      world.engine->screen().width = shape.width;
      world.engine->screen().height = shape.height;
      GameControllerScript* level = world.Load(stage);
      ASSERT_NE(level, nullptr);
      const auto* lens = level->camera->GetComponent<engine::render::Camera>();
      ASSERT_NE(lens, nullptr);
      auto* bar = world.engine->FindObjectOfType<TurboBar>(true);
      ASSERT_NE(bar, nullptr);
      const std::string at = std::to_string(shape.width) + "x" + std::to_string(shape.height) +
                             " stage " + std::to_string(stage);
      const float focal = 0.5f * shape.height / std::tan(glm::radians(lens->fieldOfView) / 2.f);
      level->StartLevel();
      world.Hold(true);
      float biggest = 0.f;
      int seen = 0;
      for (int i = 0; i < 40 * 60 && !level->_endCountdown; ++i) {
        world.Frame();
        const auto* barRect = bar->sceneObject().GetComponent<engine::ui::RectTransform>();
        ASSERT_NE(barRect, nullptr);
        const auto corners = barRect->GetScreenCorners();
        const bool barShown = bar->sceneObject().activeInHierarchy();
        for (CoinScript* coin : world.engine->ComponentsOfType<CoinScript>()) {
          if (!coin->sceneObject().activeInHierarchy()) continue;
          for (const auto& face : coin->sceneObject().children()) {
            const Vec3 p = lens->WorldToScreenPoint(face->transform().position());
            if (p.z <= lens->nearClipPlane) continue;
            const float size = face->transform().lossyScale().x * focal / p.z;
            const Vec2 lo = Vec2(p) - size / 2.f, hi = Vec2(p) + size / 2.f;
            if (hi.x < 0.f || lo.x > shape.width || hi.y < 0.f || lo.y > shape.height) continue;
            ++seen;
            biggest = std::max(biggest, size);
            if (barShown) {
              const bool overBar = hi.x > corners[0].x && lo.x < corners[2].x &&
                                   hi.y > corners[0].y && lo.y < corners[2].y;
              EXPECT_FALSE(overBar) << at << " frame " << i;
            }
          }
        }
      }
      EXPECT_GT(seen, 0) << at << ": no coin was ever on the screen";
      EXPECT_LT(biggest, 0.1f * shape.height) << at;
    }
  }
}

}  // namespace
}  // namespace rampline::game::testing
