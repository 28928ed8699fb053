// Camera projection, primitive geometry and fog: the math both backends rely on.
#include <gtest/gtest.h>

#include "engine/render/Camera.h"
#include "engine/render/GlSurface.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "render_test_support.h"

namespace rampline::engine::render {
namespace {

using testing::MakeEngine;
using testing::ScratchDir;

// A window that does not fit the display keeps its shape and shrinks to the display;
// one that fits, or a display of unknown size, keeps the size asked for.
TEST(WindowFit, ShrinksToTheDisplayKeepingTheShape) {
  struct Case {
    WindowSize wanted, usable, expected;
  };
  for (const Case& c : {Case{{540, 960}, {1920, 1040}, {540, 960}},
                        Case{{540, 960}, {1366, 728}, {409, 728}},    // 540 * 728 / 960
                        Case{{540, 960}, {300, 2000}, {300, 533}},    // 960 * 300 / 540
                        Case{{1280, 720}, {1024, 768}, {1024, 576}},  // 720 * 1024 / 1280
                        Case{{1280, 720}, {0, 0}, {1280, 720}},
                        Case{{4, 8000}, {1920, 1040}, {1, 1040}}}) {
    const WindowSize got = FitWindowToDisplay(c.wanted, c.usable);
    EXPECT_EQ(got.width, c.expected.width) << c.wanted.width << "x" << c.wanted.height;
    EXPECT_EQ(got.height, c.expected.height) << c.wanted.width << "x" << c.wanted.height;
  }
}

// A point straight ahead lands in the middle of the view at its distance; right and
// up stay right and up whatever way the camera faces.
TEST(CameraMath, PointAheadLandsInTheCentre) {
  auto engine = MakeEngine(ScratchDir("content"));
  engine->screen().width = 320;
  engine->screen().height = 180;
  struct Case {
    Vec3 position;
    Vec3 euler;
  };
  for (const Case& c : {Case{{0, 0, 0}, {0, 0, 0}}, Case{{3, 2, -7}, {20, 45, 0}},
                        Case{{-1, 5, 2}, {-30, 200, 0}}, Case{{0, 1, 0}, {0, 90, 30}}}) {
    SceneObject* o = engine->CreateObject("cam");
    o->transform().SetPosition(c.position);
    o->transform().SetEulerAngles(c.euler);
    auto* cam = o->AddComponent<Camera>();
    const Transform& t = o->transform();
    const Vec3 ahead = cam->WorldToScreenPoint(t.position() + t.forward() * 10.f);
    EXPECT_NEAR(ahead.x, 160.f, 0.01f) << c.euler.y;
    EXPECT_NEAR(ahead.y, 90.f, 0.01f) << c.euler.y;
    EXPECT_NEAR(ahead.z, 10.f, 1e-3f) << c.euler.y;
    const Vec3 right = cam->WorldToScreenPoint(t.position() + t.forward() * 10.f + t.right());
    const Vec3 up = cam->WorldToScreenPoint(t.position() + t.forward() * 10.f + t.up());
    EXPECT_GT(right.x, 170.f) << c.euler.y;
    EXPECT_NEAR(right.y, 90.f, 0.01f) << c.euler.y;
    EXPECT_GT(up.y, 100.f) << c.euler.y;
    EXPECT_LT(cam->WorldToScreenPoint(t.position() - t.forward() * 5.f).z, 0.f) << "behind";
    // And back: the centre pixel's ray runs along the camera's forward axis.
    const Ray ray = cam->ScreenPointToRay({160.f, 90.f});
    EXPECT_NEAR(glm::dot(ray.direction, t.forward()), 1.f, 1e-4f) << c.euler.y;
    EXPECT_NEAR(glm::length(ray.origin - t.position()), cam->nearClipPlane, 1e-3f);
    engine->Destroy(o);
  }
}

// The vertical field of view: a point at the top edge of the view angle lands on the top row.
TEST(CameraMath, FieldOfViewSpansTheScreenHeight) {
  auto engine = MakeEngine(ScratchDir("content"));
  engine->screen().width = 200;
  engine->screen().height = 100;
  auto* cam = engine->CreateObject("cam")->AddComponent<Camera>();
  for (float fov : {30.f, 60.f, 90.f}) {
    cam->fieldOfView = fov;
    const float half = glm::radians(fov * 0.5f);
    const Vec3 top = cam->WorldToScreenPoint(Vec3(0.f, std::tan(half) * 4.f, 4.f));
    EXPECT_NEAR(top.y, 100.f, 0.05f) << fov;
  }
}

// Every triangle of every primitive faces out of the shape, and each vertex normal
// agrees with its triangle: culling and lighting both depend on it.
TEST(PrimitiveMesh, TrianglesFaceOutwards) {
  struct Case {
    PrimitiveType type;
    Vec3 inside;      // a point inside the solid
    Vec3 onlyFacing;  // for flat shapes: the one side they face
  };
  for (const Case& c :
       {Case{PrimitiveType::Box, {0, 0, 0}, {}}, Case{PrimitiveType::Wedge, {0, -0.3f, 0.3f}, {}},
        Case{PrimitiveType::Cylinder, {0, 0, 0}, {}}, Case{PrimitiveType::Sphere, {0, 0, 0}, {}},
        Case{PrimitiveType::Plane, {}, {0, 1, 0}}, Case{PrimitiveType::Quad, {}, {0, 0, -1}}}) {
    MeshPtr mesh = PrimitiveMesh(c.type);
    ASSERT_FALSE(mesh->indices.empty());
    ASSERT_EQ(mesh->indices.size() % 3, 0u);
    ASSERT_EQ(mesh->subMeshes.size(), 1u);
    int wrong = 0, badNormals = 0;
    for (size_t i = 0; i < mesh->indices.size(); i += 3) {
      const MeshVertex& a = mesh->vertices[mesh->indices[i]];
      const MeshVertex& b = mesh->vertices[mesh->indices[i + 1]];
      const MeshVertex& v = mesh->vertices[mesh->indices[i + 2]];
      const Vec3 n = glm::cross(b.position - a.position, v.position - a.position);
      if (glm::length(n) < 1e-9f) continue;  // degenerate sliver at a pole
      const Vec3 out = c.onlyFacing != Vec3(0.f)
                           ? c.onlyFacing
                           : (a.position + b.position + v.position) / 3.f - c.inside;
      if (glm::dot(n, out) <= 0.f) ++wrong;
      for (const MeshVertex* p : {&a, &b, &v}) {
        if (glm::dot(p->normal, n) <= 0.f) ++badNormals;
      }
    }
    EXPECT_EQ(wrong, 0) << mesh->name;
    EXPECT_EQ(badNormals, 0) << mesh->name;
  }
}

TEST(PrimitiveMesh, UnitSizes) {
  struct Case {
    PrimitiveType type;
    Vec3 min, max;
  };
  for (const Case& c : {Case{PrimitiveType::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                        Case{PrimitiveType::Wedge, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                        Case{PrimitiveType::Cylinder, {-0.5f, -1.f, -0.5f}, {0.5f, 1.f, 0.5f}},
                        Case{PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
                        Case{PrimitiveType::Plane, {-5.f, 0.f, -5.f}, {5.f, 0.f, 5.f}},
                        Case{PrimitiveType::Quad, {-0.5f, -0.5f, 0.f}, {0.5f, 0.5f, 0.f}}}) {
    MeshPtr mesh = PrimitiveMesh(c.type);
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(mesh->boundsMin()[k], c.min[k], 1e-4f) << mesh->name << " axis " << k;
      EXPECT_NEAR(mesh->boundsMax()[k], c.max[k], 1e-4f) << mesh->name << " axis " << k;
    }
  }
  EXPECT_EQ(PrimitiveMesh(PrimitiveType::Box), PrimitiveMesh(PrimitiveType::Box))
      << "built once, shared";
}

TEST(RenderSettings, FogFactorByMode) {
  struct Case {
    FogMode mode;
    float distance, expected;
  };
  RenderSettings s;
  s.fog = true;
  s.fogStartDistance = 10.f;
  s.fogEndDistance = 30.f;
  s.fogDensity = 0.05f;
  for (const Case& c :
       {Case{FogMode::Linear, 5.f, 0.f}, Case{FogMode::Linear, 20.f, 0.5f},
        Case{FogMode::Linear, 50.f, 1.f}, Case{FogMode::Exponential, 20.f, 1.f - std::exp(-1.f)},
        Case{FogMode::ExponentialSquared, 20.f, 1.f - std::exp(-1.f)},
        Case{FogMode::ExponentialSquared, 0.f, 0.f}}) {
    s.fogMode = c.mode;
    EXPECT_NEAR(s.FogFactor(c.distance), c.expected, 1e-5f)
        << static_cast<int>(c.mode) << " at " << c.distance;
  }
  s.fog = false;
  EXPECT_EQ(s.FogFactor(1000.f), 0.f);
  s.fog = true;
  s.fogMode = FogMode::Linear;
  s.fogEndDistance = s.fogStartDistance;  // no band: a hard edge, not a division by zero
  EXPECT_EQ(s.FogFactor(9.f), 0.f);
  EXPECT_EQ(s.FogFactor(10.f), 1.f);
}

}  // namespace
}  // namespace rampline::engine::render
