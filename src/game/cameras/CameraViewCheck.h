#pragma once
// Whether the level camera sees the car: it must not sit inside a drawn solid, and
// no opaque drawn solid may stand between it and the car's centre. The view
// monitor asks this every frame; tests ask it at a chosen frame.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Math.h"

namespace rampline::engine {
class Engine;
class SceneObject;
}  // namespace rampline::engine

namespace rampline::engine::render {
class Camera;
class Material;
class Mesh;
class MeshRenderer;
}  // namespace rampline::engine::render

namespace rampline::game {

struct CameraViewBlock {
  // Near: a small solid right in front of the lens (a coin, a marker's sign) that
  // fills part of the picture; only the camera's own see-through pass looks for it.
  // Fills: a solid within kLensReach of the lens covers more than kLensCover of the
  // picture (a slab across the bottom of the screen), whether or not it hides the car.
  enum class Kind { None, Inside, Covered, Near, Fills };
  Kind kind = Kind::None;
  std::string object;  // path of the solid that blocks the view
  explicit operator bool() const { return kind != Kind::None; }
};

const char* ToString(CameraViewBlock::Kind kind);

// Mesh bounds by mesh id, so that a mesh's vertices are walked once, not per frame.
struct MeshBoundsCache {
  struct Bounds {
    engine::Vec3 centre{0.f};
    float radius = 0.f;  // of the sphere around the local box
  };
  std::unordered_map<uint64_t, Bounds> byMesh;
};

// A solid whose look the camera changed (see CameraOccluders): the search judges it
// by its own look, drawn and with its own materials.
struct OwnLook {
  bool enabled = true;
  std::vector<std::shared_ptr<engine::render::Material>> materials;
};
using OwnLooks = std::unordered_map<const engine::render::MeshRenderer*, OwnLook>;

struct ViewBlocker {
  engine::render::MeshRenderer* renderer = nullptr;
  CameraViewBlock::Kind kind = CameraViewBlock::Kind::None;
};

// Small solids (at most kNearSolidRadius across half) closer than kNearDistance to
// the camera are Near.
inline constexpr float kNearSolidRadius = 3.f;
inline constexpr float kNearDistance = 1.5f;

// Opaque solids whose drawn parts within kLensReach of the lens cover more than
// kLensCover of the picture fill the view.
inline constexpr float kLensReach = 4.f;
inline constexpr float kLensCover = 0.25f;
// The camera itself takes a solid out of the picture well before: from a twentieth
// of it (a crossbar passing right under the lens).
inline constexpr float kLensFade = 0.05f;

// Every solid that holds `camera` or covers the line to `target` (the rules of
// CheckCameraView), every Near one, and with the `lens` every one within kLensReach
// that covers more than kLensFade of its picture (as Fills), judging the solids in `ownLooks` (may
// be null) by their own look.
void FindViewBlockers(engine::Engine& engine, const engine::Vec3& camera,
                      const engine::Vec3& target, const engine::SceneObject* ignore,
                      MeshBoundsCache& cache, const OwnLooks* ownLooks,
                      std::vector<ViewBlocker>& out, const engine::render::Camera* lens = nullptr);

// Calls `visit` for every part of `car` that is drawn: active, with an enabled mesh
// renderer and a mesh.
void ForEachDrawnPart(engine::SceneObject& car,
                      const std::function<void(engine::SceneObject&, const engine::render::Mesh&)>& visit);

// The car's centre: the middle of the world box around its drawn parts (its own
// position when nothing of it is drawn).
engine::Vec3 DrawnCentre(engine::SceneObject& car, MeshBoundsCache& cache);

// The first solid found that holds `camera` (any drawn mesh, see-through ones too:
// from inside, their faces cut the picture) or covers the line from `camera` to
// `target` (opaque meshes only). Meshes of `ignore`'s subtree (the car) never count.
// Open meshes (planes, quads) hold nothing but do cover. Given the `lens` at `camera`,
// a solid that fills its view (Fills) counts too.
CameraViewBlock CheckCameraView(engine::Engine& engine, const engine::Vec3& camera,
                                const engine::Vec3& target, const engine::SceneObject* ignore,
                                MeshBoundsCache& cache,
                                const engine::render::Camera* lens = nullptr);

// The same check for a level: its camera against its car. None when the level has
// no car or no camera.
CameraViewBlock CheckLevelCameraView(engine::Engine& engine, MeshBoundsCache& cache);

}  // namespace rampline::game
