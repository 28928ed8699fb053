// Culling keeps whatever the view may show, however little of it, and drops what
// lies wholly outside: behind the camera, past the far plane, beside the view.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "render_test_support.h"

namespace rampline::engine::render {
namespace {

using testing::MakeEngine;
using testing::ScratchDir;

TEST(Frustum, KeepsWhatTouchesTheViewAndDropsWhatIsOutside) {
  auto engine = MakeEngine(ScratchDir("content"));
  SceneObject* o = engine->CreateObject("cam");
  // An off-origin, pitched and yawed camera keeps the view's planes off the world axes, so a sign
  // or order mistake in extracting them is harder to miss.
  o->transform().SetPosition({3, 2, -7});
  o->transform().SetEulerAngles({10, 30, 0});
  auto* camera = o->AddComponent<Camera>();
  camera->fieldOfView = 60.f;
  camera->nearClipPlane = 0.3f;
  camera->farClipPlane = 100.f;
  const float aspect = 16.f / 9.f;
  // Projection times view takes world points to clip space, so the frustum is tested against
  // world-space model matrices.
  const Frustum view(camera->ProjectionMatrix(aspect) * camera->ViewMatrix());
  const Transform& t = o->transform();
  const LocalBounds unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  // The half width of the view at distance d along the forward axis.
  const float d = 20.f;
  // Half of the 60 degree vertical field gives the half height, and the aspect widens it: 20 *
  // 0.577 * 1.778 is about 20.5.
  const float halfWidth = d * std::tan(glm::radians(30.f)) * aspect;
  // Applies scale, then yaw, then the camera's rotation, then the translation. With yaw 0 the box
  // is square to the view, so its offsets compare directly with halfWidth.
  auto at = [&](const Vec3& p, const Vec3& scale = Vec3(1.f), float yaw = 0.f) {
    return glm::translate(Mat4(1.f), p) * glm::mat4_cast(t.rotation()) *
           glm::rotate(Mat4(1.f), glm::radians(yaw), kVec3Up) * glm::scale(Mat4(1.f), scale);
  };
  const Vec3 ahead = t.position() + t.forward() * d;
  struct Case {
    const char* what;
    Mat4 model;
    bool kept;
  };
  // At the right edge, a half size of 0.5 against an offset of 0.4 leaves 0.1 inside. Turned 45
  // degrees, the half diagonal is 0.707, which still reaches past 0.6. The box scaled by 4 spans
  // -3 to 1 along forward, crossing the near plane at 0.3. The slab's corners lie 250 ahead or
  // behind, all outside, yet its middle crosses the view, so testing corners alone would drop it.
  const Case cases[] = {
      {"straight ahead", at(ahead), true},
      {"centre just outside the right edge, a corner inside",
       at(ahead + t.right() * (halfWidth + 0.4f)), true},
      {"turned, reaching in past the left edge", at(ahead - t.right() * (halfWidth + 0.6f), Vec3(1.f), 45.f),
       true},
      {"wholly beyond the right edge", at(ahead + t.right() * (halfWidth * 1.2f + 2.f)), false},
      {"behind the camera", at(t.position() - t.forward() * 5.f), false},
      {"just behind, but big enough to reach in front", at(t.position() - t.forward() * 1.f, Vec3(4.f)),
       true},
      {"past the far plane", at(t.position() + t.forward() * 102.f), false},
      {"a long ground slab under the camera", at(t.position() - t.up() * 3.f, Vec3(500.f, 0.1f, 500.f)),
       true},
  };
  for (const Case& c : cases) EXPECT_EQ(view.MayContain(unit, c.model), c.kept) << c.what;
}

// The light looks down from y = 100, so the volume spans y from 99 to -150. Z serves as up because
// Y is parallel to the view direction and would make lookAt degenerate.
TEST(Frustum, OrthographicShadowVolume) {
  // The light's box: 30 m either side, from 1 to 250 m along its view.
  const Mat4 viewProj = glm::ortho(-30.f, 30.f, -30.f, 30.f, 1.f, 250.f) *
                        glm::lookAt(Vec3(0, 100, 0), Vec3(0), Vec3(0, 0, 1));
  const Frustum volume(viewProj);
  const LocalBounds unit{{-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}};
  // This box spans x from 29.3 to 30.3 and straddles the side at 30; the next one starts at 30.5
  // and is wholly outside.
  EXPECT_TRUE(volume.MayContain(unit, glm::translate(Mat4(1.f), Vec3(29.8f, 0, 0))));
  EXPECT_FALSE(volume.MayContain(unit, glm::translate(Mat4(1.f), Vec3(31.f, 0, 0))));
  EXPECT_FALSE(volume.MayContain(unit, glm::translate(Mat4(1.f), Vec3(0, 0, -40.f))));
  EXPECT_FALSE(volume.MayContain(unit, glm::translate(Mat4(1.f), Vec3(0, 120.f, 0))))
      << "behind the light";
}

}  // namespace
}  // namespace rampline::engine::render
