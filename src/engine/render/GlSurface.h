#pragma once
// Where GL runs: an SDL window with a GL 3.3 core context (a real display, or SDL's
// offscreen driver, which needs no display), or a bare EGL context with no surface
// at all. Shared by the window system (events, fullscreen) and the GL renderer;
// the last owner tears it down.
#include <memory>
#include <string>

struct SDL_Window;

namespace rampline::engine::render {

class GlSurface {
 public:
  virtual ~GlSurface() = default;
  virtual void MakeCurrent() = 0;
  // Shows the default framebuffer (windows only).
  virtual void Present() {}
  virtual bool hasDefaultFramebuffer() const { return false; }
  // Pixel size of the default framebuffer, when there is one.
  virtual void DrawableSize(int& width, int& height) const {
    width = 0;
    height = 0;
  }
  virtual SDL_Window* sdlWindow() const { return nullptr; }
  virtual std::string description() const = 0;
};

struct WindowSize {
  int width = 0;
  int height = 0;
};

// The window size to open for a wanted screen size on a display whose usable area is
// `usable` (0 x 0: unknown): the wanted size when it fits, else the largest size of the
// same shape that does. Never below 1 x 1.
WindowSize FitWindowToDisplay(WindowSize wanted, WindowSize usable);

// An SDL window; `offscreen` selects SDL's offscreen video driver (no display,
// EGL underneath). Null with an error message when SDL or GL cannot start.
std::shared_ptr<GlSurface> CreateSdlSurface(bool offscreen, int width, int height,
                                            const std::string& title, std::string& error);
// A surfaceless EGL context (Mesa's software rasteriser when there is no GPU);
// the renderer draws into its own framebuffers.
std::shared_ptr<GlSurface> CreateEglSurface(std::string& error);

}  // namespace rampline::engine::render
