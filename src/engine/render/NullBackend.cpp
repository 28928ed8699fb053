#include "engine/render/NullBackend.h"

#include "engine/render/FrameScene.h"
#include "engine/render/ParticleSystem.h"

namespace rampline::engine::render {

void NullBackend::DrawFrame(Engine& engine, const RenderSettings& /*settings*/) {
  const FrameScene frame = FrameScene::Gather(engine);
  stats_ = FrameStats{};
  stats_.cameras = static_cast<int>(frame.cameras.size());
  stats_.meshesDrawn = static_cast<int>(frame.items.size()) * stats_.cameras;
  for (const ParticleSystem* p : frame.particles)
    stats_.particlesDrawn += p->particleCount() * stats_.cameras;
}

}  // namespace rampline::engine::render
