#include "engine/render/NullBackend.h"

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace rampline::engine::render {

void NullBackend::DrawFrame(Engine& engine, const RenderSettings& /*settings*/) {
  // Counts what the GL backend would draw without building its draw list: a headless
  // frame must stay cheap (no matrices, no material look-ups).
  stats_ = FrameStats{};
  for (Camera* c : engine.ComponentsOfType<Camera>()) {
    if (c->IsActiveAndEnabled()) ++stats_.cameras;
  }
  if (stats_.cameras == 0) return;
  int meshes = 0;
  for (MeshRenderer* r : engine.ComponentsOfType<MeshRenderer>()) {
    if (!r->IsActiveAndEnabled()) continue;
    const MeshFilter* filter = r->sceneObject().GetComponent<MeshFilter>();
    if (!filter) continue;
    const MeshPtr mesh = filter->sharedMesh();
    if (mesh && !mesh->subMeshes.empty()) ++meshes;
  }
  stats_.meshesDrawn = meshes * stats_.cameras;
  for (ParticleSystem* p : engine.ComponentsOfType<ParticleSystem>()) {
    if (p->IsActiveAndEnabled()) stats_.particlesDrawn += p->particleCount() * stats_.cameras;
  }
}

}  // namespace rampline::engine::render
