#pragma once
// Turns SDL events into the engine's input model and application state: keys by
// lower-case name, the left button as button 0 (which the input model also reads as
// finger 0), the pointer with its origin moved to the bottom-left, the wheel,
// touch-screen fingers as fingers 1, 2, ..., focus loss and minimising as the
// application pausing, and the close button as the application pausing, then a
// quit request. Keeps
// engine.screen() at the drawable size. No SDL calls: tests feed it events.
#include <SDL2/SDL_events.h>

#include <map>
#include <string>

namespace rampline::engine {
class Engine;
}

namespace rampline::engine::render {

// The input model's name of a key ("left", "w", "space", "f11"), or "" for keys it ignores.
std::string KeyName(SDL_Keycode key);

class SdlInputBridge {
 public:
  // `windowWidth/Height` are window coordinates (what SDL's mouse events use);
  // `pixelWidth/Height` the drawable size (what the engine's screen and pointer use).
  void SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight);
  // True when the event asks for the fullscreen toggle (F11 pressed).
  bool Handle(const SDL_Event& event, Engine& engine);

 private:
  int FingerFor(SDL_FingerID finger, bool allocate);

  int windowWidth_ = 1, windowHeight_ = 1, pixelWidth_ = 1, pixelHeight_ = 1;
  std::map<SDL_FingerID, int> fingers_;  // SDL finger -> engine finger id (from 1)
};

}  // namespace rampline::engine::render
