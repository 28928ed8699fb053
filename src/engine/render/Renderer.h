#pragma once
// The rendering system of one engine: owns the render settings (sky, fog, ambient
// light), steps the particle systems once a frame, and has its backend draw every
// camera and then the UI. Made by InstallRenderer (RenderTypes.h).
//
//   auto* renderer = Renderer::Of(engine);
//   renderer->settings().SetSkybox(engine.assets().Load<Material>("materials/NightSky"));
//   renderer->settings().fog = true;
//   renderer->Screenshot("shot.png");
#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/EngineSystem.h"
#include "engine/render/RenderBackend.h"
#include "engine/render/RenderQuality.h"
#include "engine/render/RenderSettings.h"

namespace rampline::engine::render {

enum class RendererMode { Window, Offscreen, Null };

class Renderer final : public EngineSystem {
 public:
  Renderer(RendererMode mode, std::unique_ptr<RenderBackend> backend);
  ~Renderer() override;

  // The renderer installed on `engine`, or null.
  static Renderer* Of(Engine& engine);

  RendererMode mode() const { return mode_; }
  RenderSettings& settings() { return settings_; }
  const FrameStats& lastFrameStats() const { return backend_->stats(); }
  std::string description() const { return backend_->description(); }

  // Writes the last frame drawn as a PNG; false (with a log line) when there is no
  // frame (headless) or the file cannot be written.
  bool Screenshot(const std::string& path);
  // The last frame's pixels, RGBA8 rows bottom-up; false when there are none.
  bool ReadFrame(int& width, int& height, std::vector<uint8_t>& rgba);
  // Waits until the frames drawn so far are complete (for timing).
  void WaitIdle() { backend_->WaitIdle(); }

  // The picture's quality level (RenderQuality.h, 0 = full). A window adapts it to the
  // frame budget by default; offscreen and headless pictures stay at full quality.
  // Setting a level fixes it (and stops the adapting).
  std::size_t qualityLevel() const { return governor_.level(); }
  void SetQualityLevel(std::size_t level);
  bool adaptiveQuality() const { return adaptive_; }
  void SetAdaptiveQuality(bool on);

  void LateFrame(Engine& engine) override;
  void Render(Engine& engine) override;
  void SceneLoaded(Engine& engine, Scene& scene) override;
  void Shutdown(Engine& engine) override;

  // Reads a scene's "settings" into the render settings (logs bad values).
  void ApplySceneSettings(Engine& engine, const Scene& scene);

 private:
  RendererMode mode_;
  std::unique_ptr<RenderBackend> backend_;
  RenderSettings settings_;
  QualityGovernor governor_;
  bool adaptive_ = false;
  std::chrono::steady_clock::time_point lastFrame_{};
};

}  // namespace rampline::engine::render
