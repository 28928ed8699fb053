/*
 * Connects the engine's frame to a rendering backend. LateFrame steps the particle systems, while
 * Render hands the engine and the current settings to the backend, which does the drawing. With
 * adapting on, Render also measures the time between its own calls and passes the governor's level
 * to the backend when it changes. Loading a scene rereads the settings.
 */
#include "engine/render/Renderer.h"

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextureLoader.h"

namespace rampline::engine::render {

Renderer::Renderer(RendererMode mode, std::unique_ptr<RenderBackend> backend)
    : mode_(mode), backend_(std::move(backend)), adaptive_(mode == RendererMode::Window) {}

void Renderer::SetQualityLevel(std::size_t level) {
  adaptive_ = false;
  governor_.Reset(level);
  // Reset clamps the level to the last entry, so the index is read back from the governor, not
  // taken from the argument.
  backend_->SetQuality(kQualityLevels[governor_.level()]);
}

void Renderer::SetAdaptiveQuality(bool on) {
  adaptive_ = on;
  // A zero time point means no previous frame: the next Render only records its time, so a period
  // with adapting off is not measured as one long frame.
  lastFrame_ = {};
}

// Shutdown releases too, so a backend has to accept a second Release.
Renderer::~Renderer() { backend_->Release(); }

Renderer* Renderer::Of(Engine& engine) { return engine.GetSystem<Renderer>(); }

void Renderer::LateFrame(Engine& engine) {
  const float dt = engine.time().deltaTime();
  engine.ForEachComponentOfType<ParticleSystem>([dt](ParticleSystem& p) {
    if (p.IsActiveAndEnabled()) p.Simulate(dt);
  });
}

void Renderer::Render(Engine& engine) {
  if (adaptive_) {
    // The whole frame's time, from one drawing to the next, against the budget.
    const auto now = std::chrono::steady_clock::now();
    if (lastFrame_ != std::chrono::steady_clock::time_point{}) {
      const std::size_t before = governor_.level();
      const std::size_t level =
          governor_.Update(std::chrono::duration<double>(now - lastFrame_).count());
      if (level != before) {
        backend_->SetQuality(kQualityLevels[level]);
        EngineLog::Info("renderer: quality level " + std::to_string(level) +
                        (level > before ? " (frames over budget)" : " (headroom)"));
      }
    }
    lastFrame_ = now;
  }
  backend_->DrawFrame(engine, settings_);
}

void Renderer::SceneLoaded(Engine& engine, Scene& scene) { ApplySceneSettings(engine, scene); }

void Renderer::ApplySceneSettings(Engine& engine, const Scene& scene) {
  LoadContext ctx(engine, "scenes/" + scene.name() + ".json");
  // The error stops here, so a bad value in a scene file is logged and not passed on to the
  // caller.
  try {
    settings_.ReadSceneSettings(scene.settings(), ctx);
  } catch (const ContentError& e) {
    EngineLog::Error(std::string("render settings not applied: ") + e.what());
  }
}

void Renderer::Shutdown(Engine& /*engine*/) { backend_->Release(); }

bool Renderer::ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba) {
  return backend_->ReadFrame(width, height, rgba);
}

bool Renderer::Screenshot(const std::string& path) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  if (!ReadFrame(w, h, rgba)) {
    EngineLog::Warning("screenshot: no frame to save (" + backend_->description() + ")");
    return false;
  }
  if (!WritePng(path, w, h, rgba)) {
    EngineLog::Error("screenshot: cannot write " + path);
    return false;
  }
  EngineLog::Info("screenshot: " + path);
  return true;
}

}  // namespace rampline::engine::render
