/*
 * Collects one frame's work from the engine's components into plain lists for drawing. Gather
 * leaves out inactive components and renderers without geometry, resolves a material for every
 * sub-mesh, and orders the cameras. The lists hold raw pointers to components, so a FrameScene
 * serves only while those components live.
 */
#include "engine/render/FrameScene.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace rampline::engine::render {

const Material& DefaultMaterial() {
  static const Material material;
  return material;
}

FrameScene FrameScene::Gather(Engine& engine) {
  FrameScene frame;
  for (Camera* c : engine.ComponentsOfType<Camera>()) {
    if (c->IsActiveAndEnabled()) frame.cameras.push_back(c);
  }
  // Target cameras go first so that their textures are drawn before a screen camera samples them;
  // the stable sort keeps cameras of equal depth in gathering order.
  std::stable_sort(frame.cameras.begin(), frame.cameras.end(),
                   [](const Camera* a, const Camera* b) {
                     const bool at = a->targetTexture != nullptr, bt = b->targetTexture != nullptr;
                     if (at != bt) return at;
                     return a->depth < b->depth;
                   });
  for (MeshRenderer* r : engine.ComponentsOfType<MeshRenderer>()) {
    if (!r->IsActiveAndEnabled()) continue;
    const MeshFilter* filter = r->filter();
    if (!filter) continue;
    MeshPtr mesh = filter->sharedMesh();
    if (!mesh || mesh->subMeshes.empty()) continue;
    DrawItem item;
    item.renderer = r;
    item.model = r->transform().localToWorldMatrix();
    item.materials.reserve(mesh->subMeshes.size());
    for (size_t i = 0; i < mesh->subMeshes.size(); ++i) {
      const Material* m = nullptr;
      // Surplus sub-meshes reuse the last material: with two materials, sub-mesh 3 gets entry 1. A
      // null entry falls back to the mesh's own default, then to DefaultMaterial.
      if (!r->materials.empty()) m = r->materials[std::min(i, r->materials.size() - 1)].get();
      if (!m && i < mesh->defaultMaterials.size()) m = mesh->defaultMaterials[i].get();
      item.materials.push_back(m ? m : &DefaultMaterial());
    }
    item.mesh = std::move(mesh);
    frame.items.push_back(std::move(item));
  }
  for (ParticleSystem* p : engine.ComponentsOfType<ParticleSystem>()) {
    if (p->IsActiveAndEnabled() && p->particleCount() > 0) frame.particles.push_back(p);
  }
  // The first active light wins; others are ignored.
  for (Light* l : engine.ComponentsOfType<Light>()) {
    if (l->IsActiveAndEnabled()) {
      frame.light = l;
      break;
    }
  }
  return frame;
}

}  // namespace rampline::engine::render
