/*
 * Finds the drawn solids that spoil the camera's view by testing rays and segments against mesh
 * triangles. SearchBlockers does the work for both public searches: it rejects renderers by
 * bounding sphere, moves the camera and target into the mesh's local space, and classifies what is
 * left, handing each blocker to a callback that says whether to go on. FindViewBlockers collects
 * them all, CheckCameraView stops at the first. The caller's MeshBoundsCache carries the spheres
 * from one call to the next. Without render support the searches report nothing.
 */
#include "game/cameras/CameraViewCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/Engine.h"
#include "engine/SceneObject.h"
#include "game/level/GameControllerScript.h"

#ifdef RAMPLINE_GAME_HAS_RENDER
#include "engine/render/Camera.h"
#include "engine/render/FrameScene.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#endif

namespace rampline::game {

const char* ToString(CameraViewBlock::Kind kind) {
  switch (kind) {
    case CameraViewBlock::Kind::None:
      return "none";
    case CameraViewBlock::Kind::Inside:
      return "inside";
    case CameraViewBlock::Kind::Covered:
      return "covered";
    case CameraViewBlock::Kind::Near:
      return "near";
    case CameraViewBlock::Kind::Fills:
      return "fills";
  }
  return "none";
}

#ifdef RAMPLINE_GAME_HAS_RENDER

namespace {

using engine::Mat4;
using engine::Vec3;
using engine::render::Mesh;
using engine::render::MeshRenderer;

// The sphere is in mesh space, so one entry serves every object that shares the mesh. The returned
// reference survives later insertions, because an unordered_map does not move its elements.
const MeshBoundsCache::Bounds& BoundsOf(const Mesh& mesh, MeshBoundsCache& cache) {
  auto it = cache.byMesh.find(mesh.id());
  if (it != cache.byMesh.end()) return it->second;
  const Vec3 lo = mesh.boundsMin(), hi = mesh.boundsMax();
  MeshBoundsCache::Bounds b;
  b.centre = (lo + hi) * 0.5f;
  b.radius = glm::length(hi - lo) * 0.5f;
  return cache.byMesh.emplace(mesh.id(), b).first->second;
}

// The columns of the matrix are the scaled axes. Taking the longest keeps a sphere around a
// stretched mesh: with scales 1, 3 and 2 a radius of 2 becomes 6.
float LargestAxisScale(const Mat4& m) {
  return std::max({glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))});
}

// Distance from `p` to the segment a..b.
float DistanceToSegment(const Vec3& p, const Vec3& a, const Vec3& b) {
  const Vec3 ab = b - a;
  const float len2 = glm::dot(ab, ab);
  const float t = len2 > 0.f ? std::clamp(glm::dot(p - a, ab) / len2, 0.f, 1.f) : 0.f;
  return glm::length(p - (a + ab * t));
}

// Möller-Trumbore, both faces: the ray parameter of the hit, or a negative value.
float RayTriangle(const Vec3& origin, const Vec3& dir, const Vec3& a, const Vec3& b,
                  const Vec3& c) {
  constexpr float kEpsilon = 1e-7f;
  const Vec3 e1 = b - a, e2 = c - a;
  const Vec3 p = glm::cross(dir, e2);
  const float det = glm::dot(e1, p);
  if (std::fabs(det) < kEpsilon) return -1.f;
  const float inv = 1.f / det;
  const Vec3 s = origin - a;
  const float u = glm::dot(s, p) * inv;
  if (u < 0.f || u > 1.f) return -1.f;
  const Vec3 q = glm::cross(s, e1);
  const float v = glm::dot(dir, q) * inv;
  if (v < 0.f || u + v > 1.f) return -1.f;
  // The result is in lengths of `dir`, which need not be a unit vector. A hit behind the origin
  // comes out negative and so reads as a miss, like the early returns.
  return glm::dot(e2, q) * inv;
}

template <class Visit>
void ForEachTriangle(const Mesh& mesh, Visit&& visit) {
  const auto& v = mesh.vertices;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (a >= v.size() || b >= v.size() || c >= v.size()) continue;
    if (visit(v[a].position, v[b].position, v[c].position)) return;
  }
}

bool SegmentHitsMesh(const Mesh& mesh, const Vec3& from, const Vec3& to) {
  const Vec3 dir = to - from;
  bool hit = false;
  ForEachTriangle(mesh, [&](const Vec3& a, const Vec3& b, const Vec3& c) {
    const float t = RayTriangle(from, dir, a, b, c);
    // Here `dir` spans the whole segment, so 0 is `from` and 1 is `to`; a triangle beyond the
    // target gives more than 1 and does not count. The walk ends on the first true, so a later
    // triangle cannot overwrite it.
    hit = t >= 0.f && t <= 1.f;
    return hit;
  });
  return hit;
}

// A point is inside a closed mesh when rays from it cross the surface an odd number
// of times. One ray up and one down: an open sheet (a plane) is crossed by exactly
// one of them, so it never holds the point.
bool MeshHoldsPoint(const Mesh& mesh, const Vec3& p) {
  static const Vec3 kUp = glm::normalize(Vec3(0.48f, 0.6f, 0.64f));
  static const Vec3 kDown = glm::normalize(Vec3(-0.64f, -0.6f, 0.48f));
  for (const Vec3& dir : {kUp, kDown}) {
    int crossings = 0;
    ForEachTriangle(mesh, [&](const Vec3& a, const Vec3& b, const Vec3& c) {
      // Only crossings ahead count, and the visitor returns false because the parity needs every
      // triangle. From inside a box each ray crosses the surface once.
      if (RayTriangle(p, dir, a, b, c) > 0.f) ++crossings;
      return false;
    });
    if (crossings % 2 == 0) return false;
  }
  return true;
}

// See-through: every material it draws with blends (glass), or it is not a solid
// surface at all (sky, particles).
using Materials = std::vector<engine::render::MaterialPtr>;

bool SeeThrough(const Materials& materials, const Mesh& mesh) {
  using engine::render::ShaderKind;
  const size_t slots = std::max<size_t>(mesh.subMeshes.size(), 1);
  for (size_t i = 0; i < slots; ++i) {
    const engine::render::Material* m = nullptr;
    // Slots beyond the list reuse its last material: three submeshes with two materials are judged
    // by 0, 1, 1. A null entry falls back to the mesh's default for the slot, then to the
    // engine's.
    if (!materials.empty()) m = materials[std::min(i, materials.size() - 1)].get();
    if (!m && i < mesh.defaultMaterials.size()) m = mesh.defaultMaterials[i].get();
    if (!m) m = &engine::render::DefaultMaterial();
    if (!m->transparent && m->shader != ShaderKind::Sky && m->shader != ShaderKind::Particle) {
      return false;
    }
  }
  return true;
}

// Judges by the first material only. Glass is not ruled out here, so SearchBlockers can still
// report a camera inside it.
bool NotASolid(const Materials& materials, const Mesh& mesh) {
  using engine::render::ShaderKind;
  const engine::render::Material* m = materials.empty() ? nullptr : materials.front().get();
  if (!m && !mesh.defaultMaterials.empty()) m = mesh.defaultMaterials.front().get();
  return m && (m->shader == ShaderKind::Sky || m->shader == ShaderKind::Particle);
}

bool Belongs(const engine::SceneObject& o, const engine::SceneObject* root) {
  return root && (&o == root || o.IsChildOf(root));
}

}  // namespace

void ForEachDrawnPart(engine::SceneObject& car,
                      const std::function<void(engine::SceneObject&, const engine::render::Mesh&)>& visit) {
  std::vector<engine::SceneObject*> stack{&car};
  while (!stack.empty()) {
    engine::SceneObject* o = stack.back();
    stack.pop_back();
    // An inactive object is dropped before its children are pushed, which leaves out its whole
    // subtree; one that merely has no mesh still passes its children on.
    if (!o->activeInHierarchy()) continue;
    for (const auto& child : o->children()) stack.push_back(child.get());
    const auto* r = o->GetComponent<MeshRenderer>();
    const auto* filter = o->GetComponent<engine::render::MeshFilter>();
    if (!r || !r->enabled() || !filter || !filter->sharedMesh()) continue;
    visit(*o, *filter->sharedMesh());
  }
}

// Boxes the parts' bounding spheres, not their vertices: spheres of radius 1 at x 0 and 4 give a
// box from -1 to 5 and a centre at 2. The inverted start values let the first part set both
// corners.
engine::Vec3 DrawnCentre(engine::SceneObject& car, MeshBoundsCache& cache) {
  Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
  bool any = false;
  ForEachDrawnPart(car, [&](engine::SceneObject& o, const engine::render::Mesh& mesh) {
    if (mesh.vertices.empty()) return;
    const MeshBoundsCache::Bounds& b = BoundsOf(mesh, cache);
    const Mat4 model = o.transform().localToWorldMatrix();
    const Vec3 centre(model * engine::Vec4(b.centre, 1.f));
    const float radius = b.radius * LargestAxisScale(model);
    lo = glm::min(lo, centre - Vec3(radius));
    hi = glm::max(hi, centre + Vec3(radius));
    any = true;
  });
  return any ? (lo + hi) * 0.5f : car.transform().position();
}

namespace {

// View rays on a grid over the picture, for the lens-cover sample.
constexpr int kLensGrid = 16;

// Each ray goes through the middle of its cell: on a picture 1600 pixels wide the first is at 50
// and the last at 1550. With 256 rays, a share above kLensFade takes at least 13 hits and one
// above kLensCover at least 65.
std::vector<engine::render::Ray> LensRays(const engine::render::Camera& lens) {
  std::vector<engine::render::Ray> rays;
  rays.reserve(kLensGrid * kLensGrid);
  const engine::Vec2 size = lens.PixelSize();
  for (int y = 0; y < kLensGrid; ++y) {
    for (int x = 0; x < kLensGrid; ++x) {
      const engine::Vec2 pixel((static_cast<float>(x) + 0.5f) / kLensGrid * size.x,
                               (static_cast<float>(y) + 0.5f) / kLensGrid * size.y);
      rays.push_back(lens.ScreenPointToRay(pixel));
    }
  }
  return rays;
}

// The share of `rays` that meet `mesh` (placed by `model`) within kLensReach.
float CoverOf(const Mesh& mesh, const Mat4& model, const std::vector<engine::render::Ray>& rays) {
  const Mat4 toLocal = glm::inverse(model);
  const Vec3 origin = rays.empty() ? Vec3(0.f) : rays.front().origin;
  const Vec3 localOrigin(toLocal * engine::Vec4(origin, 1.f));
  // Only triangles that come within reach of the lens can cover it: a large mesh
  // (the ground, a row of houses) is walked once, not once a ray.
  float smallest = std::min(
      {glm::length(Vec3(model[0])), glm::length(Vec3(model[1])), glm::length(Vec3(model[2]))});
  // World reach turned into mesh units. The smallest scale gives the largest local distance, so
  // nothing in reach is lost: at scale 0.5 the 4 becomes 8. The lower limit avoids a division by
  // zero.
  const float reach = kLensReach / std::max(smallest, 1e-6f) + 1e-3f;
  std::vector<Vec3> near;
  ForEachTriangle(mesh, [&](const Vec3& a, const Vec3& b, const Vec3& c) {
    const Vec3 lo = glm::min(a, glm::min(b, c)), hi = glm::max(a, glm::max(b, c));
    // The nearest point of the triangle's box is never farther than the triangle itself, so this
    // may keep a triangle too many but drops none within reach.
    const Vec3 closest = glm::clamp(localOrigin, lo, hi);
    if (glm::length(closest - localOrigin) <= reach) {
      near.push_back(a);
      near.push_back(b);
      near.push_back(c);
    }
    return false;
  });
  if (near.empty()) return 0.f;
  int hits = 0;
  for (const engine::render::Ray& ray : rays) {
    const Vec3 o(toLocal * engine::Vec4(ray.origin, 1.f));
    const Vec3 d(toLocal * engine::Vec4(ray.direction, 0.f));  // t stays in world metres
    for (size_t i = 0; i + 2 < near.size(); i += 3) {
      const float t = RayTriangle(o, d, near[i], near[i + 1], near[i + 2]);
      if (t >= 0.f && t <= kLensReach) {
        ++hits;
        break;
      }
    }
  }
  return static_cast<float>(hits) / static_cast<float>(rays.size());
}

// Calls `found(renderer, kind)` for each blocking solid until it returns false.
template <class Found>
void SearchBlockers(engine::Engine& engine, const Vec3& camera, const Vec3& target,
                    const engine::SceneObject* ignore, MeshBoundsCache& cache,
                    const OwnLooks* ownLooks, bool withNear, const engine::render::Camera* lens,
                    float lensCover, Found&& found) {
  std::vector<engine::render::Ray> lensRays;
  if (lens) lensRays = LensRays(*lens);
  for (MeshRenderer* r : engine.ComponentsOfType<MeshRenderer>()) {
    const OwnLook* own = nullptr;
    if (ownLooks && !ownLooks->empty()) {
      auto it = ownLooks->find(r);
      if (it != ownLooks->end()) own = &it->second;
    }
    // An own look's enabled flag replaces the renderer's current one, so a solid the camera has
    // switched off is still found while it stands in the way. IsActiveAndEnabled would read the
    // current flag, hence the separate tests.
    const bool drawn =
        own ? own->enabled && r->sceneObject().activeInHierarchy() && !r->IsDestroyRequested()
            : r->IsActiveAndEnabled();
    if (!drawn) continue;
    const engine::SceneObject& o = r->sceneObject();
    const auto* filter = o.GetComponent<engine::render::MeshFilter>();
    if (!filter) continue;
    const engine::render::MeshPtr mesh = filter->sharedMesh();
    if (!mesh || mesh->indices.empty()) continue;
    const MeshBoundsCache::Bounds& b = BoundsOf(*mesh, cache);
    const Mat4 model = o.transform().localToWorldMatrix();
    const Vec3 centre(model * engine::Vec4(b.centre, 1.f));
    const float radius = b.radius * LargestAxisScale(model);
    const float fromCamera = glm::length(camera - centre);
    const bool nearCamera = fromCamera <= radius;
    // The gap is measured to the sphere: radius 1 at 2.2 from the camera leaves 1.2 and is close,
    // while a solid of radius 5 never is.
    const bool close =
        withNear && radius <= kNearSolidRadius && fromCamera - radius < kNearDistance;
    const bool withinReach = lens && fromCamera - radius < kLensReach;
    if (!nearCamera && !close && !withinReach &&
        DistanceToSegment(centre, camera, target) > radius) {
      continue;
    }
    const auto& materials = own ? own->materials : r->materials;
    if (Belongs(o, ignore) || NotASolid(materials, *mesh)) continue;
    if (std::fabs(glm::determinant(model)) < 1e-12f) continue;  // flattened to nothing
    const Mat4 toLocal = glm::inverse(model);
    const Vec3 localCamera(toLocal * engine::Vec4(camera, 1.f));
    // Must come before the SeeThrough test, since glass around the camera counts too. A point
    // outside the sphere cannot be in the mesh, so the triangle count is spared.
    if (nearCamera && MeshHoldsPoint(*mesh, localCamera)) {
      if (!found(r, CameraViewBlock::Kind::Inside)) return;
      continue;
    }
    if (SeeThrough(materials, *mesh)) continue;
    const Vec3 localTarget(toLocal * engine::Vec4(target, 1.f));
    // The first rule that fits names the solid, so it is reported once: a wall that both hides the
    // target and fills the lens is Covered. The ray grid runs only for solids that leave the line
    // free.
    if (SegmentHitsMesh(*mesh, localCamera, localTarget)) {
      if (!found(r, CameraViewBlock::Kind::Covered)) return;
    } else if (withinReach && CoverOf(*mesh, model, lensRays) > lensCover) {
      if (!found(r, CameraViewBlock::Kind::Fills)) return;
    } else if (close && !found(r, CameraViewBlock::Kind::Near)) {
      return;
    }
  }
}

}  // namespace

void FindViewBlockers(engine::Engine& engine, const Vec3& camera, const Vec3& target,
                      const engine::SceneObject* ignore, MeshBoundsCache& cache,
                      const OwnLooks* ownLooks, std::vector<ViewBlocker>& out,
                      const engine::render::Camera* lens) {
  out.clear();
  SearchBlockers(engine, camera, target, ignore, cache, ownLooks, true, lens, kLensFade,
                 [&](MeshRenderer* r, CameraViewBlock::Kind kind) {
                   out.push_back({r, kind});
                   return true;
                 });
}

// Stops at the first blocker in the engine's order, which need not be the nearest. No own looks
// are passed, so solids count as they are drawn now: one already made see-through no longer covers
// the target.
CameraViewBlock CheckCameraView(engine::Engine& engine, const Vec3& camera, const Vec3& target,
                                const engine::SceneObject* ignore, MeshBoundsCache& cache,
                                const engine::render::Camera* lens) {
  CameraViewBlock block;
  SearchBlockers(engine, camera, target, ignore, cache, nullptr, false, lens, kLensCover,
                 [&](MeshRenderer* r, CameraViewBlock::Kind kind) {
                   block = {kind, r->sceneObject().Path()};
                   return false;
                 });
  return block;
}

#else

void FindViewBlockers(engine::Engine&, const engine::Vec3&, const engine::Vec3&,
                      const engine::SceneObject*, MeshBoundsCache&, const OwnLooks*,
                      std::vector<ViewBlocker>& out, const engine::render::Camera*) {
  out.clear();
}

engine::Vec3 DrawnCentre(engine::SceneObject& car, MeshBoundsCache&) {
  return car.transform().position();
}

CameraViewBlock CheckCameraView(engine::Engine&, const engine::Vec3&, const engine::Vec3&,
                                const engine::SceneObject*, MeshBoundsCache&,
                                const engine::render::Camera*) {
  return {};
}

#endif

// The car is both the target and the subtree to ignore, so its own body never blocks the view. The
// lens stays null when the camera object has no Camera component or rendering is compiled out, and
// then Fills is not tested.
CameraViewBlock CheckLevelCameraView(engine::Engine& engine, MeshBoundsCache& cache) {
  auto* gc = engine.FindObjectOfType<GameControllerScript>();
  if (!gc || !gc->_car || !gc->camera || !gc->camera->activeInHierarchy()) return {};
  engine::SceneObject& car = *gc->_car;
  const engine::render::Camera* lens = nullptr;
#ifdef RAMPLINE_GAME_HAS_RENDER
  lens = gc->camera->GetComponent<engine::render::Camera>();
#endif
  return CheckCameraView(engine, gc->camera->transform().position(), DrawnCentre(car, cache), &car,
                         cache, lens);
}

}  // namespace rampline::game
