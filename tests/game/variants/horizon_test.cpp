// Where the course meets the sky: in every scene and weather the haze is the colour of
// the sky drawn at its horizon, and the ground reaches past the camera's far plane
// from the start and from the end target, so its edge never shows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "course_world.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Renderer.h"
#include "game/course/EndTarget.h"

namespace rampline::game::testing {
namespace {

using engine::Vec3;

TEST(Horizon, HazeTakesTheSkysHorizonColourInEveryWeather) {
  for (int scene = 0; scene < 6; ++scene) {
    for (int weather = 0; weather <= 4; ++weather) {
      CourseWorld world({{"WeatherConditions", weather}});
      auto* renderer = engine::render::InstallRenderer(
          *world.engine, engine::render::RendererMode::Null, 540, 960);
      ASSERT_NE(renderer, nullptr);
      GameControllerScript* level = world.Load(2 * scene);
      ASSERT_NE(level, nullptr);
      const std::string at =
          world.engine->activeSceneName() + " weather " + std::to_string(weather);
      const auto& settings = renderer->settings();
      ASSERT_NE(settings.skybox, nullptr) << at;
      const engine::Color horizon = settings.skybox->horizonColor;
      EXPECT_NEAR(settings.fogColor.r, horizon.r, 1e-4f) << at;
      EXPECT_NEAR(settings.fogColor.g, horizon.g, 1e-4f) << at;
      EXPECT_NEAR(settings.fogColor.b, horizon.b, 1e-4f) << at;
    }
  }
}

TEST(Horizon, GroundReachesPastTheFarPlaneFromStartToFinish) {
  for (int scene = 0; scene < 6; ++scene) {
    CourseWorld world;
    GameControllerScript* level = world.Load(2 * scene);
    ASSERT_NE(level, nullptr);
    const std::string name = world.engine->activeSceneName();
    const auto* lens = level->camera->GetComponent<engine::render::Camera>();
    ASSERT_NE(lens, nullptr) << name;
    // The widest flat plane drawn is the ground (grass, asphalt, sea).
    float half = 0.f;
    Vec3 centre(0.f);
    for (auto* r : world.engine->ComponentsOfType<engine::render::MeshRenderer>()) {
      auto* filter = r->sceneObject().GetComponent<engine::render::MeshFilter>();
      if (!filter || !filter->sharedMesh() || filter->sharedMesh()->name != "Plane") continue;
      const Vec3 scale = r->sceneObject().transform().lossyScale();
      const float h = 5.f * std::min(scale.x, scale.z);  // the plane is 10 units a side
      if (h > half) {
        half = h;
        centre = r->sceneObject().transform().position();
      }
    }
    ASSERT_GT(half, 0.f) << name;
    const Vec3 start = level->camera->transform().position();
    ASSERT_TRUE(level->endTarget) << name;
    const Vec3 finish = level->endTarget->transform().position();
    for (const Vec3& p : {start, finish}) {
      const float toEdge = half - std::max(std::fabs(p.x - centre.x), std::fabs(p.z - centre.z));
      EXPECT_GE(toEdge, lens->farClipPlane) << name;
    }
  }
}

}  // namespace
}  // namespace rampline::game::testing
