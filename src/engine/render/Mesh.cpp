/*
 * Generates the built-in primitive shapes as indexed triangles and supplies a mesh's ids, bounds
 * and default sub-mesh. PrimitiveMesh() is the cached way in: on a shape's first request it calls
 * BuildPrimitive(), which picks a Build* helper, lets it append vertices and indices to an empty
 * mesh, and then covers all indices with one sub-mesh. Flat faces go through AddQuad() and
 * AddTriangle(), which correct the winding themselves; the curved and gridded shapes write their
 * indices directly and depend on the order of their corners. The cache and the id counter are
 * shared by the whole process and can be used from several threads.
 */
#include "engine/render/Mesh.h"

#include <array>
#include <atomic>
#include <cmath>
#include <mutex>
#include <utility>

namespace rampline::engine::render {

namespace {

constexpr float kPi = 3.14159265358979f;

// Adds a flat quad a-b-c-d of a convex solid, wound to face away from `inside`.
void AddQuad(Mesh& m, Vec3 inside, Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
  // A negative product means the face normal points towards `inside`, so swapping b and d reverses
  // the winding while a and c stay the diagonal. The box's first face starts with cross (0,0,1)
  // and a = (0.5,-0.5,-0.5), giving -0.5, so it is flipped to face -Z. `inside` must lie off the
  // plane of the face, or the product is 0 and decides nothing.
  if (glm::dot(glm::cross(b - a, c - a), a - inside) < 0.f) std::swap(b, d);
  const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
  // Taken before the pushes, so it is the index of a. Every face gets its own vertices, because a
  // corner shared with a neighbour could not hold two flat normals.
  const auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, {0.f, 0.f}});
  m.vertices.push_back({b, n, {0.f, 1.f}});
  m.vertices.push_back({c, n, {1.f, 1.f}});
  m.vertices.push_back({d, n, {1.f, 0.f}});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

void AddTriangle(Mesh& m, Vec3 inside, Vec3 a, Vec3 b, Vec3 c) {
  // Same test as in AddQuad(); with three corners, exchanging b and c is enough to reverse the
  // winding.
  if (glm::dot(glm::cross(b - a, c - a), a - inside) < 0.f) std::swap(b, c);
  const Vec3 n = glm::normalize(glm::cross(b - a, c - a));
  const auto base = static_cast<uint32_t>(m.vertices.size());
  m.vertices.push_back({a, n, {0.f, 0.f}});
  m.vertices.push_back({b, n, {0.f, 1.f}});
  m.vertices.push_back({c, n, {1.f, 0.f}});
  for (uint32_t i : {0u, 1u, 2u}) m.indices.push_back(base + i);
}

void BuildBox(Mesh& m) {
  const float h = 0.5f;
  // Corners: x, y, z in {-h, +h}. Each face listed so the winding faces outward.
  const Vec3 p000{-h, -h, -h}, p001{-h, -h, h}, p010{-h, h, -h}, p011{-h, h, h};
  const Vec3 p100{h, -h, -h}, p101{h, -h, h}, p110{h, h, -h}, p111{h, h, h};
  AddQuad(m, kVec3Zero, p100, p110, p010, p000);  // -Z (front, towards a default camera)
  AddQuad(m, kVec3Zero, p001, p011, p111, p101);  // +Z
  AddQuad(m, kVec3Zero, p000, p010, p011, p001);  // -X
  AddQuad(m, kVec3Zero, p101, p111, p110, p100);  // +X
  AddQuad(m, kVec3Zero, p010, p110, p111, p011);  // +Y
  AddQuad(m, kVec3Zero, p001, p101, p100, p000);  // -Y
}

void BuildWedge(Mesh& m) {
  const float h = 0.5f;
  const Vec3 lowL{-h, -h, -h}, lowR{h, -h, -h};    // bottom edge at the low end
  const Vec3 backBL{-h, -h, h}, backBR{h, -h, h};  // bottom edge at the high end
  const Vec3 topL{-h, h, h}, topR{h, h, h};        // top edge at the high end
  // The origin will not do here: the slope is the plane y = z, which passes through it, so the
  // winding test would give 0. This point has y < z and lies strictly within the solid.
  const Vec3 inside{0.f, -0.25f, 0.2f};
  AddQuad(m, inside, lowL, topL, topR, lowR);      // slope
  AddQuad(m, inside, backBL, backBR, topR, topL);  // +Z wall
  AddQuad(m, inside, backBL, lowL, lowR, backBR);  // bottom
  AddTriangle(m, inside, lowL, backBL, topL);      // -X side
  AddTriangle(m, inside, lowR, topR, backBR);      // +X side
}

void BuildCylinder(Mesh& m, int segments) {
  // h is half the height: the side runs from y = -1 to y = 1.
  const float r = 0.5f, h = 1.f;
  for (int i = 0; i < segments; ++i) {
    const float a0 = 2.f * kPi * static_cast<float>(i) / static_cast<float>(segments);
    const float a1 = 2.f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
    const Vec3 d0{std::cos(a0), 0.f, std::sin(a0)}, d1{std::cos(a1), 0.f, std::sin(a1)};
    // Each segment adds 4 side vertices and 3 for each cap slice, so 24 segments make 240 vertices
    // and 288 indices. Neighbouring segments repeat their common edge with equal normals, which
    // keeps the side smooth, and the last one ends at u = 1 instead of wrapping to 0.
    const auto base = static_cast<uint32_t>(m.vertices.size());
    const float u0 = static_cast<float>(i) / static_cast<float>(segments);
    const float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
    // Side, smooth normals.
    m.vertices.push_back({d0 * r + Vec3(0, -h, 0), d0, {u0, 0.f}});
    m.vertices.push_back({d0 * r + Vec3(0, h, 0), d0, {u0, 1.f}});
    m.vertices.push_back({d1 * r + Vec3(0, h, 0), d1, {u1, 1.f}});
    m.vertices.push_back({d1 * r + Vec3(0, -h, 0), d1, {u1, 0.f}});
    for (uint32_t k : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + k);
    AddTriangle(m, kVec3Zero, Vec3(0, h, 0), d1 * r + Vec3(0, h, 0), d0 * r + Vec3(0, h, 0));
    AddTriangle(m, kVec3Zero, Vec3(0, -h, 0), d0 * r + Vec3(0, -h, 0), d1 * r + Vec3(0, -h, 0));
  }
}

void BuildSphere(Mesh& m, int rings, int sectors) {
  const float r = 0.5f;
  for (int y = 0; y <= rings; ++y) {
    const float v = static_cast<float>(y) / static_cast<float>(rings);
    const float theta = v * kPi;  // from the south pole up
    // Exact poles: every vertex of a pole ring is the same point.
    const float ringRadius = (y == 0 || y == rings) ? 0.f : std::sin(theta);
    // One column more than there are sectors: the last repeats the first column's positions with u
    // = 1, so the texture closes without running backwards across the seam.
    for (int x = 0; x <= sectors; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(sectors);
      const float phi = u * 2.f * kPi;
      const Vec3 n{ringRadius * std::cos(phi), -std::cos(theta), ringRadius * std::sin(phi)};
      m.vertices.push_back({n * r, n, {u, v}});
    }
  }
  const auto stride = static_cast<uint32_t>(sectors + 1);
  for (uint32_t y = 0; y < static_cast<uint32_t>(rings); ++y) {
    for (uint32_t x = 0; x < static_cast<uint32_t>(sectors); ++x) {
      // There is no base offset, so the mesh must be empty on entry. With 24 sectors the stride is
      // 25, and y = 1, x = 2 gives a = 27, b = 52, c = 53, d = 28. In the rows touching a pole,
      // one of the two triangles has no area.
      const uint32_t a = y * stride + x, b = a + stride, c = b + 1, d = a + 1;
      for (uint32_t k : {a, b, c, a, c, d}) m.indices.push_back(k);
    }
  }
}

void BuildPlane(Mesh& m, int cells) {
  const float size = 10.f;
  for (int z = 0; z <= cells; ++z) {
    for (int x = 0; x <= cells; ++x) {
      const float u = static_cast<float>(x) / static_cast<float>(cells);
      const float v = static_cast<float>(z) / static_cast<float>(cells);
      m.vertices.push_back({{(u - 0.5f) * size, 0.f, (v - 0.5f) * size}, {0.f, 1.f, 0.f}, {u, v}});
    }
  }
  const auto stride = static_cast<uint32_t>(cells + 1);
  for (uint32_t z = 0; z < static_cast<uint32_t>(cells); ++z) {
    for (uint32_t x = 0; x < static_cast<uint32_t>(cells); ++x) {
      // Indices count from 0 here too, so the mesh must start empty. With 10 cells the first
      // square is a = 0, b = 1, c = 12, d = 11, and the order a, d, c makes the face point to +Y.
      const uint32_t a = z * stride + x, b = a + 1, c = a + stride + 1, d = a + stride;
      for (uint32_t k : {a, d, c, a, c, b}) m.indices.push_back(k);
    }
  }
}

void BuildQuad(Mesh& m) {
  const float h = 0.5f;
  const auto base = static_cast<uint32_t>(m.vertices.size());
  const Vec3 n{0.f, 0.f, -1.f};
  m.vertices.push_back({{-h, -h, 0.f}, n, {0.f, 0.f}});
  m.vertices.push_back({{-h, h, 0.f}, n, {0.f, 1.f}});
  m.vertices.push_back({{h, h, 0.f}, n, {1.f, 1.f}});
  m.vertices.push_back({{h, -h, 0.f}, n, {1.f, 0.f}});
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

}  // namespace

uint64_t Mesh::NextId() {
  // Counting starts at 1, so 0 is not handed out, and the atomic keeps ids distinct when meshes
  // are created on several threads.
  static std::atomic<uint64_t> next{1};
  return next++;
}

Vec3 Mesh::boundsMin() const {
  if (vertices.empty()) return Vec3(0.f);
  // Starting from a real vertex keeps the origin out of the result when the mesh lies away from
  // it. Nothing is cached, so each call walks all vertices.
  Vec3 lo = vertices.front().position;
  for (const auto& v : vertices) lo = glm::min(lo, v.position);
  return lo;
}

Vec3 Mesh::boundsMax() const {
  if (vertices.empty()) return Vec3(0.f);
  Vec3 hi = vertices.front().position;
  for (const auto& v : vertices) hi = glm::max(hi, v.position);
  return hi;
}

void Mesh::CoverAllIndices() {
  // Replaces any existing sub-meshes and records the index count as it is now, so call it after
  // the last index is added.
  subMeshes.assign(1, SubMesh{0, static_cast<uint32_t>(indices.size())});
}

std::shared_ptr<Mesh> BuildPrimitive(PrimitiveType type) {
  auto m = std::make_shared<Mesh>();
  switch (type) {
    case PrimitiveType::None:
      // Leaves an unnamed mesh without geometry, which still gets one sub-mesh of zero indices
      // below.
      break;
    case PrimitiveType::Box:
      m->name = "Box";
      BuildBox(*m);
      break;
    case PrimitiveType::Wedge:
      m->name = "Wedge";
      BuildWedge(*m);
      break;
    case PrimitiveType::Cylinder:
      m->name = "Cylinder";
      BuildCylinder(*m, 24);
      break;
    case PrimitiveType::Sphere:
      m->name = "Sphere";
      BuildSphere(*m, 12, 24);
      break;
    case PrimitiveType::Plane:
      m->name = "Plane";
      BuildPlane(*m, 10);
      break;
    case PrimitiveType::Quad:
      m->name = "Quad";
      BuildQuad(*m);
      break;
  }
  m->CoverAllIndices();
  return m;
}

MeshPtr PrimitiveMesh(PrimitiveType type) {
  static std::mutex mutex;
  // One slot per PrimitiveType, indexed by its value from None = 0 to Quad = 6; a new enumerator
  // needs a larger array. The slots keep the meshes alive until the program ends.
  static std::array<MeshPtr, 7> built;
  const auto index = static_cast<size_t>(type);
  // Held during the build as well, so two threads asking for the same shape get one mesh.
  std::lock_guard lock(mutex);
  if (!built[index]) built[index] = BuildPrimitive(type);
  return built[index];
}

}  // namespace rampline::engine::render
