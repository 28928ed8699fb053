/*
 * Connects the SDL window to the engine. Each polled event first refreshes the sizes if it is a
 * resize, then goes to the input bridge, whose true result toggles fullscreen. Surfaces without an
 * SDL window leave sizes and fullscreen untouched.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include "engine/Engine.h"

namespace rampline::engine::render {

Window::Window(Engine& engine, std::shared_ptr<GlSurface> surface) : surface_(std::move(surface)) {
  UpdateSizes(engine);
}

void Window::UpdateSizes(Engine& engine) {
  SDL_Window* window = surface_->sdlWindow();
  if (!window) return;
  int w = 0, h = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window, &w, &h);
  SDL_GL_GetDrawableSize(window, &pw, &ph);
  // Returning early keeps the last usable sizes in both the bridge and the engine's screen.
  if (pw <= 0 || ph <= 0) return;  // minimised
  bridge_.SetSizes(w, h, pw, ph);
  engine.screen().width = pw;
  engine.screen().height = ph;
}

void Window::HandleEvent(const SDL_Event& event, Engine& engine) {
  if (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                                        event.window.event == SDL_WINDOWEVENT_RESIZED)) {
    // Done before the bridge sees the event, so later pointer positions scale with the new size.
    UpdateSizes(engine);
  }
  if (bridge_.Handle(event, engine)) ToggleFullscreen();
}

void Window::PollEvents(Engine& engine) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) HandleEvent(event, engine);
}

void Window::LateFrame(Engine& engine) {
  const bool wanted = engine.input().cursorVisible();
  // SDL is called only when the wanted state changes.
  if (wanted == cursorShown_) return;
  SDL_ShowCursor(wanted ? SDL_ENABLE : SDL_DISABLE);
  cursorShown_ = wanted;
}

void Window::ToggleFullscreen() {
  SDL_Window* window = surface_->sdlWindow();
  if (!window) return;
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

}  // namespace rampline::engine::render
