/*
 * Opens the GL 3.3 core contexts the renderer draws with and ties their teardown to the returned
 * object. Both factories build in stages, and a stage that fails undoes the ones before it, fills
 * `error` and returns null. On success the new context is already current on the calling thread
 * and its handles belong to the surface, whose destructor releases them in reverse order. A
 * visible window is first shrunk to fit the display, while an offscreen one keeps the size asked
 * for.
 */
#include "engine/render/GlSurface.h"

#include <SDL2/SDL.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>

namespace rampline::engine::render {

namespace {

// Room kept free above a window for its decoration, which SDL reports only once the
// window exists.
constexpr int kAssumedTitleBar = 40;

// Owns the window, the context and one reference on SDL's video subsystem. The context goes before
// the window it was made for, and the subsystem goes last because both depend on it. Offscreen it
// reports no default framebuffer and Present does nothing, although an SDL window exists
// underneath.
class SdlSurface final : public GlSurface {
 public:
  SdlSurface(SDL_Window* window, SDL_GLContext context, bool offscreen)
      : window_(window), context_(context), offscreen_(offscreen) {}
  ~SdlSurface() override {
    SDL_GL_DeleteContext(context_);
    SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  void MakeCurrent() override { SDL_GL_MakeCurrent(window_, context_); }
  void Present() override {
    if (!offscreen_) SDL_GL_SwapWindow(window_);
  }
  bool hasDefaultFramebuffer() const override { return !offscreen_; }
  void DrawableSize(int& width, int& height) const override {
    SDL_GL_GetDrawableSize(window_, &width, &height);
  }
  SDL_Window* sdlWindow() const override { return window_; }
  std::string description() const override {
    // glGetString answers for the context current on the calling thread, so this surface must be
    // current here.
    return std::string(offscreen_ ? "SDL offscreen" : "SDL window") + ", " +
           reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
  bool offscreen_;
};

// Keeps the base class's answers for everything to do with a window: Present does nothing, the
// drawable size is 0 x 0 and there is no SDL window.
class EglSurface final : public GlSurface {
 public:
  EglSurface(EGLDisplay display, EGLContext context) : display_(display), context_(context) {}
  ~EglSurface() override {
    // Unbound first, because EGL puts off destroying a context for as long as it is current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display_, context_);
    eglTerminate(display_);
  }
  void MakeCurrent() override {
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
  }
  std::string description() const override {
    return std::string("EGL surfaceless, ") +
           reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  }

 private:
  EGLDisplay display_;
  EGLContext context_;
};

}  // namespace

WindowSize FitWindowToDisplay(WindowSize wanted, WindowSize usable) {
  WindowSize size{std::max(wanted.width, 1), std::max(wanted.height, 1)};
  // Also taken when the title bar allowance leaves no height: the wanted size then stands.
  if (usable.width <= 0 || usable.height <= 0) return size;
  if (size.width <= usable.width && size.height <= usable.height) return size;
  // The tighter axis sets the scale for both. 1080 x 2160 on a usable 1920 x 1080 gives min(1.78,
  // 0.5) = 0.5, so 540 x 1080.
  const double scale = std::min(static_cast<double>(usable.width) / size.width,
                                static_cast<double>(usable.height) / size.height);
  // Rounding down keeps the result inside the usable area; the floor of 1 stops a very thin shape
  // from losing a side altogether.
  size.width = std::max(1, static_cast<int>(size.width * scale));
  size.height = std::max(1, static_cast<int>(size.height * scale));
  return size;
}

std::shared_ptr<GlSurface> CreateSdlSurface(bool offscreen, int width, int height,
                                            const std::string& title, std::string& error) {
  if (offscreen) SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  // SIGINT and SIGTERM are the program's to handle: SDL would turn them into a quit
  // event that only a window's event pump reads, and an offscreen run would not stop.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    error = std::string("SDL video: ") + SDL_GetError();
    if (offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return nullptr;
  }
  // The driver is chosen during the init above, so the hint is dropped on both paths and a later
  // video init in this process is not forced offscreen.
  if (offscreen) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  // These must be set before the window is created, since its pixel format is picked from them.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (!offscreen) {
    flags |= SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    // A portrait phone screen is taller than many desktop displays: the window keeps
    // its shape and shrinks to the display's usable area (the title bar's height is
    // left free as well).
    SDL_Rect usable{};
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
      const WindowSize fitted =
          FitWindowToDisplay({width, height}, {usable.w, usable.h - kAssumedTitleBar});
      width = fitted.width;
      height = fitted.height;
    }
  }
  SDL_Window* window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED,
                                        SDL_WINDOWPOS_CENTERED, width, height, flags);
  if (!window) {
    error = std::string("SDL window: ") + SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    error = std::string("GL 3.3 core context: ") + SDL_GetError();
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return nullptr;
  }
  // Applies to the current context, which SDL_GL_CreateContext has just set. The result is
  // ignored: a driver that refuses vsync still gives a usable window.
  if (!offscreen) SDL_GL_SetSwapInterval(1);
  auto surface = std::make_shared<SdlSurface>(window, context, offscreen);
  // epoxy encodes the version as ten times major plus minor, so 3.3 is 33. Returning null here
  // drops the only owner, and the surface's destructor does the cleanup.
  if (epoxy_gl_version() < 33) {
    error = "GL 3.3 is not available (found " + std::to_string(epoxy_gl_version()) + ")";
    return nullptr;
  }
  return surface;
}

std::shared_ptr<GlSurface> CreateEglSurface(std::string& error) {
  EGLDisplay display = EGL_NO_DISPLAY;
  if (epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
    display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  }
  // Fallback for when the surfaceless platform is not offered or gives no display.
  if (display == EGL_NO_DISPLAY) display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
  if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
    error = "EGL: no display";
    return nullptr;
  }
  // The bound API is per-thread state that starts as OpenGL ES, so it has to be switched before
  // eglCreateContext.
  if (!eglBindAPI(EGL_OPENGL_API)) {
    error = "EGL: no desktop GL";
    eglTerminate(display);
    return nullptr;
  }
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  eglChooseConfig(display, configAttribs, &config, 1, &count);
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                   3,
                                   EGL_CONTEXT_MINOR_VERSION,
                                   3,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                   EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                   EGL_NONE};
  // Surfaceless contexts need no config; pass the one we found, if any.
  EGLContext context = eglCreateContext(display, count > 0 ? config : EGL_NO_CONFIG_KHR,
                                        EGL_NO_CONTEXT, contextAttribs);
  if (context == EGL_NO_CONTEXT) {
    error = "EGL: cannot create a GL 3.3 core context";
    eglTerminate(display);
    return nullptr;
  }
  if (!eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
    error = "EGL: surfaceless contexts are not supported";
    eglDestroyContext(display, context);
    eglTerminate(display);
    return nullptr;
  }
  return std::make_shared<EglSurface>(display, context);
}

}  // namespace rampline::engine::render
