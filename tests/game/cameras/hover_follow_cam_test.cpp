// The chase camera keeps its first-frame height and distance behind the object
// tagged "Player" and pulls in to a wall that stands in the way.
#include <gtest/gtest.h>

#include "../cars/car_test_support.h"
#include "game/cameras/HoverFollowCam.h"

namespace rampline::game {
namespace {

using engine::Vec3;

TEST(HoverFollowCam, KeepsBehindThePlayerAndPullsInAtWalls) {
  cartest::CarWorld world;
  engine::SceneObject* player = world.engine->CreateObject("Player");
  player->SetTag("Player");
  player->transform().SetEulerAngles(Vec3(0.f, 180.f, 0.f));  // facing -z: behind is +z
  engine::SceneObject* camera = world.engine->CreateObject("Camera");
  camera->transform().SetPosition(Vec3(6.f, 3.f, 8.f));
  auto* follow = camera->AddComponent<HoverFollowCam>();
  world.Run(1);
  EXPECT_FLOAT_EQ(follow->m_camHeight, 3.f);
  EXPECT_FLOAT_EQ(follow->m_camDist, 10.f);

  player->transform().SetPosition(Vec3(0.f, 0.f, -20.f));
  world.Run(1);
  Vec3 at = camera->transform().position();
  EXPECT_NEAR(at.x, 0.f, 1e-3f);
  EXPECT_NEAR(at.y, 3.f, 1e-3f);
  EXPECT_NEAR(at.z, -10.f, 1e-3f);
  const Vec3 look = glm::normalize(player->transform().position() - at);
  EXPECT_GT(glm::dot(camera->transform().forward(), look), 0.999f);

  world.AddBox("Wall", Vec3(0.f, 0.f, -15.f), Vec3(10.f, 10.f, 1.f));  // face at z = -15.5
  world.Run(2);
  at = camera->transform().position();
  EXPECT_NEAR(at.z, -15.5f, 0.05f);
  EXPECT_GT(at.y, 0.f);
  EXPECT_LT(at.y, 3.f);
}

}  // namespace
}  // namespace rampline::game
