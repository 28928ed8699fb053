#pragma once
// The desktop window as an engine system: pumps SDL's events once a frame (before
// input is applied), toggles fullscreen on F11, and keeps engine.screen() at the
// window's pixel size. The GL renderer draws into the same window.
#include <memory>

#include "engine/EngineSystem.h"
#include "engine/render/GlSurface.h"
#include "engine/render/SdlInputBridge.h"

namespace rampline::engine::render {

class Window final : public EngineSystem {
 public:
  Window(Engine& engine, std::shared_ptr<GlSurface> surface);

  void PollEvents(Engine& engine) override;
  // Shows or hides the cursor as the input model asks.
  void LateFrame(Engine& engine) override;
  void ToggleFullscreen();
  bool fullscreen() const { return fullscreen_; }
  // Hands one event to the input bridge (also what PollEvents does for each event).
  void HandleEvent(const SDL_Event& event, Engine& engine);

 private:
  void UpdateSizes(Engine& engine);

  std::shared_ptr<GlSurface> surface_;
  SdlInputBridge bridge_;
  bool fullscreen_ = false;
  bool cursorShown_ = true;
};

}  // namespace rampline::engine::render
