#include "engine/render/NullBackend.h"

#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace rampline::engine::render {

void NullBackend::DrawFrame(Engine& engine, const RenderSettings& /*settings*/) {
  // Counts what the GL backend would draw without building its draw list: a headless
  // frame must stay cheap (no matrices, no material or mesh look-ups).
  stats_ = FrameStats{};
  engine.ForEachComponentOfType<Camera>([this](Camera& c) {
    if (c.IsActiveAndEnabled()) ++stats_.cameras;
  });
  if (stats_.cameras == 0) return;
  int meshes = 0;
  engine.ForEachComponentOfType<MeshRenderer>([&meshes](MeshRenderer& r) {
    if (!r.IsActiveAndEnabled()) return;
    const MeshFilter* filter = r.filter();
    if (filter && filter->HasSubMeshes()) ++meshes;
  });
  stats_.meshesDrawn = meshes * stats_.cameras;
  engine.ForEachComponentOfType<ParticleSystem>([this](ParticleSystem& p) {
    if (p.IsActiveAndEnabled()) stats_.particlesDrawn += p.particleCount() * stats_.cameras;
  });
}

}  // namespace rampline::engine::render
