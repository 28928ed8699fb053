/*
 * Translates SDL window, key, mouse and touch events into calls on the engine and its Input.
 * Handle takes one event at a time; positions are converted to pixels with the origin at the
 * bottom left, using the sizes last given to SetSizes. Touches go through a table that maps SDL's
 * finger ids to small numbers, filled when a finger goes down and emptied when it lifts or the
 * application is paused by a window event.
 */
#include "engine/render/SdlInputBridge.h"

#include <SDL2/SDL_touch.h>

#include <algorithm>

#include "engine/Engine.h"

namespace rampline::engine::render {
namespace {

// Closing the window is leaving the game, which a phone announces as going to the
// background first: the exit time is written and the offline reward works.
void Leave(Engine& engine) {
  engine.SetApplicationPaused(true);
  engine.RequestQuit();
}

}  // namespace

// Letters and digits are computed from their offset, which works because SDL's key codes for them
// are consecutive. An empty result means the key has no name here, and Handle drops it.
std::string KeyName(SDL_Keycode key) {
  if (key >= SDLK_a && key <= SDLK_z)
    return std::string(1, static_cast<char>('a' + (key - SDLK_a)));
  if (key >= SDLK_0 && key <= SDLK_9)
    return std::string(1, static_cast<char>('0' + (key - SDLK_0)));
  switch (key) {
    case SDLK_LEFT:
      return "left";
    case SDLK_RIGHT:
      return "right";
    case SDLK_UP:
      return "up";
    case SDLK_DOWN:
      return "down";
    case SDLK_SPACE:
      return "space";
    case SDLK_ESCAPE:
      return "escape";
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return "return";
    case SDLK_BACKSPACE:
      return "backspace";
    case SDLK_TAB:
      return "tab";
    case SDLK_LSHIFT:
      return "left shift";
    case SDLK_RSHIFT:
      return "right shift";
    case SDLK_F1:
      return "f1";
    case SDLK_F2:
      return "f2";
    case SDLK_F3:
      return "f3";
    case SDLK_F11:
      return "f11";
    case SDLK_F12:
      return "f12";
    default:
      return "";
  }
}

void SdlInputBridge::SetSizes(int windowWidth, int windowHeight, int pixelWidth, int pixelHeight) {
  // At least 1, because Handle divides by the window size to get its scale.
  windowWidth_ = std::max(windowWidth, 1);
  windowHeight_ = std::max(windowHeight, 1);
  pixelWidth_ = std::max(pixelWidth, 1);
  pixelHeight_ = std::max(pixelHeight, 1);
}

// Returns the id of a known finger, or 0 for an unknown one unless allocate is set. Ids are
// reused: with 1 and 2 held, lifting 1 gives the next finger 1 again.
int SdlInputBridge::FingerFor(SDL_FingerID finger, bool allocate) {
  if (auto it = fingers_.find(finger); it != fingers_.end()) return it->second;
  if (!allocate) return 0;
  // The lowest free id from 1 (0 is the mouse's).
  int id = 1;
  while (
      std::any_of(fingers_.begin(), fingers_.end(), [id](const auto& f) { return f.second == id; }))
    ++id;
  fingers_[finger] = id;
  return id;
}

bool SdlInputBridge::Handle(const SDL_Event& event, Engine& engine) {
  Input& input = engine.input();
  // Mouse coordinates (window units, origin top-left) to pixels, origin bottom-left,
  // at the centre of the pixel.
  auto pointer = [&](int x, int y) {
    const float sx = static_cast<float>(pixelWidth_) / static_cast<float>(windowWidth_);
    const float sy = static_cast<float>(pixelHeight_) / static_cast<float>(windowHeight_);
    // The middle of row y lies y + 0.5 below the top, hence height - y - 0.5 above the bottom. In
    // an 800x600 window with 1600x1200 pixels, (0, 0) becomes (1, 1199).
    return Vec2((static_cast<float>(x) + 0.5f) * sx,
                (static_cast<float>(windowHeight_ - y) - 0.5f) * sy);
  };
  switch (event.type) {
    case SDL_QUIT:
      Leave(engine);
      break;
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          Leave(engine);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          engine.SetApplicationFocus(false);
          engine.SetApplicationPaused(true);
          // Pausing has lifted the touches in the engine, so their ids are forgotten as well. A
          // finger still held down then has no id, and its motion is ignored until it goes down
          // again.
          fingers_.clear();
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
          engine.SetApplicationPaused(true);  // which also lifts every key and finger
          fingers_.clear();
          break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          engine.SetApplicationFocus(true);
          engine.SetApplicationPaused(false);
          break;
        default:
          break;
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      // Auto-repeat is dropped, so a held key is injected as down once.
      if (event.key.repeat) break;
      const std::string name = KeyName(event.key.keysym.sym);
      if (name.empty()) break;
      const bool down = event.type == SDL_KEYDOWN;
      input.InjectKey(name, down);
      // The f11 press is the one event reported to the caller with true; the key has been injected
      // by then as well.
      if (down && name == "f11") return true;
      break;
    }
    case SDL_MOUSEMOTION:
      if (event.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers arrive as touches
      input.InjectPointer(pointer(event.motion.x, event.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // SDL also sends touches as mouse events; taking both would count one tap twice.
      if (event.button.which == SDL_TOUCH_MOUSEID) break;
      int button = -1;
      if (event.button.button == SDL_BUTTON_LEFT) button = 0;
      if (event.button.button == SDL_BUTTON_RIGHT) button = 1;
      if (event.button.button == SDL_BUTTON_MIDDLE) button = 2;
      if (button < 0) break;
      // The position goes first, so that the button change happens where the click was, even if no
      // motion event came before it.
      input.InjectPointer(pointer(event.button.x, event.button.y));
      input.InjectMouseButton(button, event.type == SDL_MOUSEBUTTONDOWN);
      break;
    }
    case SDL_MOUSEWHEEL: {
      if (event.wheel.which == SDL_TOUCH_MOUSEID) break;
      // A flipped wheel reports its values with the opposite sign, so they are turned back.
      const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.f : 1.f;
      input.InjectScroll(
          Vec2(static_cast<float>(event.wheel.x), static_cast<float>(event.wheel.y)) * flip);
      break;
    }
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Finger positions are 0..1 of the window, top-left origin.
      const Vec2 at(event.tfinger.x * static_cast<float>(pixelWidth_),
                    (1.f - event.tfinger.y) * static_cast<float>(pixelHeight_));
      const bool began = event.type == SDL_FINGERDOWN;
      const int id = FingerFor(event.tfinger.fingerId, began);
      if (id == 0) break;  // motion or lift of a finger we never saw go down
      const TouchPhase phase = began                            ? TouchPhase::Began
                               : event.type == SDL_FINGERMOTION ? TouchPhase::Moved
                                                                : TouchPhase::Ended;
      input.InjectTouch(id, phase, at);
      // Erased only after the lift was injected under this id, which is then free for the next
      // finger.
      if (phase == TouchPhase::Ended) fingers_.erase(event.tfinger.fingerId);
      break;
    }
    default:
      break;
  }
  return false;
}

}  // namespace rampline::engine::render
