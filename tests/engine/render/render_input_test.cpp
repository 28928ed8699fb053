// SDL events to the engine's input model and application state (no SDL needed:
// the events are built by hand).
#include <gtest/gtest.h>

#include "engine/render/SdlInputBridge.h"
#include "render_test_support.h"

namespace rampline::engine::render {
namespace {

using testing::MakeEngine;
using testing::ScratchDir;

// Drives the SDL bridge with hand-built events and checks what a real engine then reports. Each
// builder zeroes an event and fills only the fields its test needs. BridgeFixture owns the engine
// and the bridge: Feed hands over an event and Frame runs one engine frame. Key, mouse and touch
// checks come after a Frame, because presses and releases are reported per frame, while pause and
// quit are checked straight after the event.
SDL_Event Key(SDL_Keycode key, bool down, bool repeat = false) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.keysym.sym = key;
  e.key.repeat = repeat ? 1 : 0;
  return e;
}
SDL_Event Button(Uint8 button, bool down, int x, int y) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.button = button;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}
SDL_Event WindowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

struct BridgeFixture {
  BridgeFixture() : engine(MakeEngine(ScratchDir("content"))) {
    // The window is 400x300 units over 800x600 pixels, so one unit covers two pixels; the expected
    // pointer positions below depend on this ratio.
    bridge.SetSizes(400, 300, 800, 600);
  }
  // The result of Handle is dropped here; tests that care about it call the bridge directly.
  void Feed(const SDL_Event& e) { bridge.Handle(e, *engine); }
  void Frame() { engine->RunFrame(1.0 / 60.0); }
  std::unique_ptr<Engine> engine;
  SdlInputBridge bridge;
};

TEST(SdlInputBridge, KeyNames) {
  struct Case {
    SDL_Keycode key;
    const char* name;
  };
  // Return and keypad Enter share the name "return", so code asking by name cannot tell them
  // apart.
  for (const Case& c :
       {Case{SDLK_LEFT, "left"}, Case{SDLK_RIGHT, "right"}, Case{SDLK_UP, "up"},
        Case{SDLK_DOWN, "down"}, Case{SDLK_w, "w"}, Case{SDLK_a, "a"}, Case{SDLK_s, "s"},
        Case{SDLK_d, "d"}, Case{SDLK_z, "z"}, Case{SDLK_7, "7"}, Case{SDLK_SPACE, "space"},
        Case{SDLK_ESCAPE, "escape"}, Case{SDLK_RETURN, "return"}, Case{SDLK_KP_ENTER, "return"},
        Case{SDLK_F11, "f11"}, Case{SDLK_CAPSLOCK, ""}}) {
    EXPECT_EQ(KeyName(c.key), c.name) << c.key;
  }
}

TEST(SdlInputBridge, KeysReachTheInputModelAndRepeatsAreIgnored) {
  BridgeFixture f;
  f.Feed(Key(SDLK_SPACE, true));
  f.Feed(Key(SDLK_UP, true));
  f.Frame();
  EXPECT_TRUE(f.engine->input().GetKeyDown("space"));
  EXPECT_EQ(f.engine->input().GetAxisRaw("Vertical"), 1.f);
  // Space is still held from the first frame, so the repeat must leave GetKey true without raising
  // a second down edge.
  f.Feed(Key(SDLK_SPACE, true, /*repeat=*/true));
  f.Frame();
  EXPECT_FALSE(f.engine->input().GetKeyDown("space")) << "a held key's repeats are not new presses";
  EXPECT_TRUE(f.engine->input().GetKey("space"));
  f.Feed(Key(SDLK_SPACE, false));
  f.Frame();
  EXPECT_TRUE(f.engine->input().GetKeyUp("space"));
  // The return value is a fullscreen request: a plain key gives false, and F11 gives true on the
  // press but not on the release, so one stroke asks once.
  EXPECT_FALSE(f.bridge.Handle(Key(SDLK_w, true), *f.engine));
  EXPECT_TRUE(f.bridge.Handle(Key(SDLK_F11, true), *f.engine)) << "F11 asks for fullscreen";
  EXPECT_FALSE(f.bridge.Handle(Key(SDLK_F11, false), *f.engine));
}

// Window coordinates (top-left origin, half the pixel size here) become pixels
// with the origin at the bottom-left; the left button is button 0 and finger 0.
TEST(SdlInputBridge, MouseBecomesBottomLeftPixelsAndFingerZero) {
  BridgeFixture f;
  f.Feed(Button(SDL_BUTTON_LEFT, true, 100, 50));
  f.Frame();
  Input& in = f.engine->input();
  EXPECT_TRUE(in.GetMouseButtonDown(0));
  // The position is the centre of the window unit: (100 + 0.5) * 2 = 201 across, and 600 - (50 +
  // 0.5) * 2 = 499 up from the bottom.
  EXPECT_NEAR(in.mousePosition().x, 201.f, 1e-4f);
  EXPECT_NEAR(in.mousePosition().y, 499.f, 1e-4f);
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, 0);
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  f.Feed(wheel);
  f.Feed(Button(SDL_BUTTON_LEFT, false, 100, 50));
  f.Frame();
  EXPECT_TRUE(in.GetMouseButtonUp(0));
  EXPECT_EQ(in.mouseScrollDelta().y, 2.f);
  // Mouse events SDL makes up from touches are not a second pointer.
  SDL_Event synthetic = Button(SDL_BUTTON_LEFT, true, 10, 10);
  // The real button was released above, so a held button 0 after this frame could only come from
  // the synthetic event.
  synthetic.button.which = SDL_TOUCH_MOUSEID;
  f.Feed(synthetic);
  f.Frame();
  EXPECT_FALSE(in.GetMouseButton(0));
}

TEST(SdlInputBridge, FingersGetIdsFromOneAndAreReused) {
  BridgeFixture f;
  Input& in = f.engine->input();
  // SDL's own finger ids can be any number; the bridge hands out 1 and 2 in order of arrival,
  // leaving 0 to the mouse. Finger coordinates are fractions of the window: 0.25 * 800 = 200 and
  // 600 - 0.25 * 600 = 450.
  f.Feed(Finger(SDL_FINGERDOWN, 9001, 0.25f, 0.25f));
  f.Feed(Finger(SDL_FINGERDOWN, 42, 0.5f, 0.5f));
  f.Frame();
  ASSERT_EQ(in.touchCount(), 2);
  EXPECT_EQ(in.GetTouch(0).fingerId, 1);
  EXPECT_EQ(in.GetTouch(1).fingerId, 2);
  EXPECT_NEAR(in.GetTouch(0).position.x, 200.f, 1e-3f);
  EXPECT_NEAR(in.GetTouch(0).position.y, 450.f, 1e-3f) << "0.25 from the top of 600 pixels";
  f.Feed(Finger(SDL_FINGERUP, 9001, 0.25f, 0.25f));
  f.Feed(Finger(SDL_FINGERMOTION, 77, 0.1f, 0.1f));  // never went down: ignored
  f.Frame();
  f.Frame();
  ASSERT_EQ(in.touchCount(), 1);
  EXPECT_EQ(in.GetTouch(0).fingerId, 2);
  f.Feed(Finger(SDL_FINGERDOWN, 5, 0.9f, 0.9f));
  f.Frame();
  bool reused = false;
  // Searches by id and phase, so the test does not depend on where the new touch sits in the list.
  for (const Touch& t : in.touches())
    reused = reused || (t.fingerId == 1 && t.phase == TouchPhase::Began);
  EXPECT_TRUE(reused) << "the freed id 1 goes to the next finger";
}

TEST(SdlInputBridge, FocusPausesAndClosingPausesThenQuits) {
  struct Case {
    Uint8 event;
    bool paused;
  };
  BridgeFixture f;
  // One engine runs through the whole sequence, so each focus gain has to undo the pause before
  // the next event can show that it pauses by itself.
  for (const Case& c :
       {Case{SDL_WINDOWEVENT_FOCUS_LOST, true}, Case{SDL_WINDOWEVENT_FOCUS_GAINED, false},
        Case{SDL_WINDOWEVENT_MINIMIZED, true}, Case{SDL_WINDOWEVENT_FOCUS_GAINED, false},
        Case{SDL_WINDOWEVENT_HIDDEN, true}}) {
    f.Feed(WindowEvent(c.event));
    EXPECT_EQ(f.engine->applicationPaused(), c.paused) << static_cast<int>(c.event);
  }
  EXPECT_FALSE(f.engine->quitRequested());
  // Closing is leaving: the pause notice (which writes the exit time) comes first.
  SDL_Event quit{};
  quit.type = SDL_QUIT;
  // Each event gets a fresh engine, because the one above is left paused by the hidden event and
  // would prove nothing.
  for (const SDL_Event& close : {WindowEvent(SDL_WINDOWEVENT_CLOSE), quit}) {
    BridgeFixture g;
    g.Feed(close);
    EXPECT_TRUE(g.engine->applicationPaused());
    EXPECT_TRUE(g.engine->quitRequested());
  }
}

}  // namespace
}  // namespace rampline::engine::render
