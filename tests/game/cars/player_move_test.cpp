// The free viewer: mouse look with its pitch limit, walking and running.
#include <gtest/gtest.h>

#include "car_test_support.h"
#include "game/cars/PlayerMove.h"

namespace rampline::game {
namespace {

using engine::Vec2;
using engine::Vec3;

TEST(PlayerMove, LooksWithinThePitchLimitAndRunsWithShift) {
  cartest::CarWorld world;
  engine::SceneObject* viewer = world.engine->CreateObject("Viewer");
  engine::SceneObject* cam = world.engine->CreateObject("Camera", viewer);
  auto* capsule = viewer->AddComponent<engine::physics::CapsuleCollider>();
  auto* move = viewer->AddComponent<PlayerMove>();
  EXPECT_EQ(move->cam.get(), cam);
  EXPECT_EQ(move->charController.get(), capsule);
  EXPECT_FALSE(world.engine->input().cursorVisible());
  auto& input = world.engine->input();

  for (int i = 1; i <= 60; ++i) {  // the mouse keeps moving up
    input.InjectPointer(Vec2(400.f, 300.f + 40.f * static_cast<float>(i)));
    world.Run(1);
  }
  EXPECT_FLOAT_EQ(move->mouseLook.y, 70.f);
  EXPECT_NEAR(cam->transform().localEulerAngles().x, 290.f, 0.1f);  // -70, as 0..360

  // One second forward walking, then one sideways running.
  const Vec3 start = viewer->transform().position();
  viewer->transform().SetRotation(engine::kQuatIdentity);
  move->mouseLook = Vec2(0.f);
  move->smoothV = Vec2(0.f);
  input.InjectKey("w", true);
  world.Run(100);
  input.InjectKey("w", false);
  const float walked = viewer->transform().position().z - start.z;
  EXPECT_GT(walked, 15.f);  // 10 a second once the axis is full
  EXPECT_LT(walked, 20.5f);
  input.InjectKey("left shift", true);
  input.InjectKey("d", true);
  world.Run(50);
  EXPECT_GT(viewer->transform().position().x, 12.f);  // 20 a second while shift is held
  input.InjectKey("escape", true);
  world.Run(1);
  EXPECT_TRUE(world.engine->input().cursorVisible());
}

}  // namespace
}  // namespace rampline::game
