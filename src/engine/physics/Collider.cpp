/*
 * Builds Bullet collision shapes for box, sphere, capsule and mesh colliders and estimates their
 * volumes. A collider joins the physics world when enabled and leaves it when disabled or
 * destroyed. BuildShape applies the scale it is given and hands ownership of the shape to the
 * caller, while UnitVolume works from the unscaled fields. A triangle mesh shape only points at
 * its arrays, so the collider keeps them.
 */
#include "engine/physics/Collider.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "engine/Engine.h"
#include "engine/physics/BulletConvert.h"
#include "engine/physics/PhysicsWorld.h"

namespace rampline::engine::physics {
namespace {

constexpr float kMargin = 0.04f;  // Bullet's default collision margin

// Thin shapes get a thinner margin: Bullet's box keeps its margin inside the box.
template <class Shape>
void FitMargin(Shape& shape, float smallestHalf) {
  // Half the smallest half extent, at most 0.04 and at least 0.0001: a half extent of 0.02 gets a
  // margin of 0.01.
  shape.setMargin(std::min(kMargin, std::max(1e-4f, smallestHalf * 0.5f)));
}

float MaxOf(const Vec3& v) { return std::max({v.x, v.y, v.z}); }

}  // namespace

Collider::Collider(Kind kind) : kind_(kind) {}

Collider::~Collider() {
  // The derived part is already destroyed here, so RemoveCollider cannot reach overridden methods
  // of this collider.
  if (world_) world_->RemoveCollider(*this);
}

void Collider::OnEnable() {
  if (PhysicsWorld* world = PhysicsWorld::Get(engine())) world->AddCollider(*this);
}

void Collider::OnDisable() {
  if (world_) world_->RemoveCollider(*this);
}

// ---------------------------------------------------------------------------

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vec3& scale) {
  // Mirrored scales count by their size, and a flat side keeps a sliver of thickness: size 2 x 0 x
  // 2 gives half extents 1, 0.0001 and 1.
  const Vec3 half = glm::max(glm::abs(size * scale) * 0.5f, Vec3(1e-4f));
  auto shape = std::make_unique<btBoxShape>(ToBt(half));
  FitMargin(*shape, std::min({half.x, half.y, half.z}));
  return shape;
}

float BoxCollider::UnitVolume() const { return std::fabs(size.x * size.y * size.z); }

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vec3& scale) {
  // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 3, 2) becomes
  // 1.5.
  return std::make_unique<btSphereShape>(std::max(1e-4f, std::fabs(radius) * MaxOf(scale)));
}

float SphereCollider::UnitVolume() const {
  return 4.f / 3.f * std::numbers::pi_v<float> * std::pow(std::fabs(radius), 3.f);
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vec3& scale) {
  const int axis = std::clamp(direction, 0, 2);
  const float axisScale = scale[axis];
  // The two axes across the capsule; for axis 1 the remainders pick 2 and 0.
  const float sideScale = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
  const float r = std::max(1e-4f, std::fabs(radius) * sideScale);
  // height spans the whole capsule, but Bullet wants only the part between the cap centres: height
  // 2 with radius 0.5 leaves 1. A height under two radii leaves 0, a plain sphere.
  const float cylinder = std::max(0.f, std::fabs(height) * axisScale - 2.f * r);
  switch (axis) {
    case 0:
      return std::make_unique<btCapsuleShapeX>(r, cylinder);
    case 2:
      return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    default:
      return std::make_unique<btCapsuleShape>(r, cylinder);
  }
}

float CapsuleCollider::UnitVolume() const {
  const float r = std::fabs(radius);
  const float cylinder = std::max(0.f, std::fabs(height) - 2.f * r);
  return std::numbers::pi_v<float> * r * r * (cylinder + 4.f / 3.f * r);
}

// ---------------------------------------------------------------------------

namespace {

struct MeshData {
  std::vector<Vec3> vertices;
  std::vector<int> triangles;
};

// An unknown name gives an empty mesh, for which BuildShape returns null and UnitVolume 0.
MeshData Primitive(const std::string& name) {
  MeshData m;
  if (name == "Plane") {
    m.vertices = {{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}};
    // Wound so that (b - a) x (c - a) points up, along +Y.
    m.triangles = {0, 2, 1, 0, 3, 2};
  } else if (name == "Quad") {
    m.vertices = {{-0.5f, -0.5f, 0}, {0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}, {-0.5f, 0.5f, 0}};
    m.triangles = {0, 2, 1, 0, 3, 2};
  } else if (name == "Cube") {
    for (int i = 0; i < 8; ++i) {
      // The bits of i choose the side on x, y and z: corner 5 is (0.5, -0.5, 0.5).
      m.vertices.emplace_back((i & 1) ? 0.5f : -0.5f, (i & 2) ? 0.5f : -0.5f,
                              (i & 4) ? 0.5f : -0.5f);
    }
    m.triangles = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                   2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
  }
  return m;
}

}  // namespace

MeshCollider::MeshCollider() : Collider(Kind::Mesh) {}
MeshCollider::~MeshCollider() = default;

// Condenses what the shape depends on into four numbers. Vertices moved without a change in count
// show only through revision_, and the 1 added to the hash lets the sign carry convex even when
// the hash is 0.
std::array<float, 4> MeshCollider::ShapeFields() const {
  const float prim = static_cast<float>(std::hash<std::string>{}(primitive) % 1009);
  return {static_cast<float>(vertices.size()), static_cast<float>(triangles.size()),
          (convex ? 1.f : -1.f) * (1.f + prim), static_cast<float>(revision_)};
}

float MeshCollider::UnitVolume() const {
  // The bounding box's: enough to share mass between colliders.
  const MeshData prim = primitive.empty() ? MeshData{} : Primitive(primitive);
  const auto& verts = primitive.empty() ? vertices : prim.vertices;
  if (verts.empty()) return 0.f;
  Vec3 lo = verts.front(), hi = verts.front();
  for (const Vec3& v : verts) {
    lo = glm::min(lo, v);
    hi = glm::max(hi, v);
  }
  // Flat meshes keep some volume: the Plane counts as 10 x 0.01 x 10 = 1.
  const Vec3 d = glm::max(hi - lo, Vec3(0.01f));
  return d.x * d.y * d.z;
}

std::unique_ptr<btCollisionShape> MeshCollider::BuildShape(const Vec3& scale) {
  MeshData data = primitive.empty() ? MeshData{vertices, triangles} : Primitive(primitive);
  if (data.vertices.empty()) return nullptr;
  if (convex) {
    auto hull = std::make_unique<btConvexHullShape>();
    // A hull needs only the points, not the triangles. Passing false puts off the bounds, which
    // are computed once after the loop.
    for (const Vec3& v : data.vertices) hull->addPoint(ToBt(v * scale), false);
    hull->recalcLocalAabb();
    return hull;
  }
  // Whole triangles with indices in range; the rest is dropped.
  std::vector<int> indices;
  const int count = static_cast<int>(data.vertices.size());
  for (size_t i = 0; i + 2 < data.triangles.size(); i += 3) {
    const int a = data.triangles[i], b = data.triangles[i + 1], c = data.triangles[i + 2];
    // Bullet would read outside the vertex array on such an index.
    if (a < 0 || b < 0 || c < 0 || a >= count || b >= count || c >= count) continue;
    indices.insert(indices.end(), {a, b, c});
  }
  if (indices.empty()) return nullptr;
  // Bullet's vertex array stores pointers, not copies, so the scaled vertices and the indices live
  // in members that must stay unchanged while the shape is in use.
  meshVertices_.clear();
  for (const Vec3& v : data.vertices) {
    const Vec3 s = v * scale;
    meshVertices_.insert(meshVertices_.end(), {s.x, s.y, s.z});
  }
  meshIndices_ = std::move(indices);
  // The shape this replaces never reads its arrays again: the world swaps it out
  // before the next test, and freeing a mesh shape leaves its arrays alone.
  meshArray_ = std::make_unique<btTriangleIndexVertexArray>(
      static_cast<int>(meshIndices_.size() / 3), meshIndices_.data(),
      3 * static_cast<int>(sizeof(int)), count, meshVertices_.data(),
      3 * static_cast<int>(sizeof(float)));
  // The shape refers to meshArray_ without owning it, so this collider must outlive the shape's
  // use. The flag asks for a quantized, more compact tree.
  return std::make_unique<btBvhTriangleMeshShape>(meshArray_.get(), true);
}

}  // namespace rampline::engine::physics
