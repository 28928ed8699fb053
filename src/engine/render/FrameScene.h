#pragma once
// What one frame draws, gathered from the loaded scenes: the cameras in drawing
// order, the mesh renderers with their geometry and materials, the particle
// systems and the light. Both backends use it.
#include <vector>

#include "engine/Math.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"

namespace rampline::engine {
class Engine;
}

namespace rampline::engine::render {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;

struct DrawItem {
  const MeshRenderer* renderer = nullptr;
  MeshPtr mesh;
  Mat4 model{1.f};
  std::vector<const Material*> materials;  // one per sub-mesh (never null)
};

struct FrameScene {
  std::vector<Camera*> cameras;  // render-target cameras first, then by depth
  std::vector<DrawItem> items;
  std::vector<ParticleSystem*> particles;
  Light* light = nullptr;

  static FrameScene Gather(Engine& engine);
};

// The material every renderer without one uses (white, lit).
const Material& DefaultMaterial();

}  // namespace rampline::engine::render
