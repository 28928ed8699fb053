// A window session recorded with --record replays headless to the same end state: a
// scripted session (synthetic window events on SDL's offscreen driver) taps through the
// privacy popup, starts a run, drives, steers by key and goes to the background and
// back; the game run headless on the recording must then dump what the window dumped.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "GameHost.h"
#include "engine/ui/UiWalk.h"
#include "support/UniqueTempDir.h"
#include "support/MesaDriverPin.h"


extern "C" const char* __lsan_default_suppressions() {
  return rampline::testing::kMesaLeakSuppressions;
}

namespace rampline {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 270;
constexpr int kHeight = 480;

// The centre of an active UI object in window coordinates (origin top-left).
std::optional<SDL_Point> WindowPointOf(engine::Engine& engine, const std::string& path) {
  std::optional<SDL_Point> found;
  engine::ui::WalkUi(engine, [&](const engine::ui::UiVisit& v) {
    if (found || v.object.Path() != path) return;
    const engine::Vec4 centre = v.frame.toScreen * engine::Vec4(v.frame.rect.center(), 0.f, 1.f);
    found = SDL_Point{static_cast<int>(centre.x), kHeight - 1 - static_cast<int>(centre.y)};
  });
  return found;
}

void PushMouse(Uint32 type, SDL_Point at) {
  SDL_Event e{};
  if (type == SDL_MOUSEMOTION) {
    e.motion.type = type;
    e.motion.x = at.x;
    e.motion.y = at.y;
  } else {
    e.button.type = type;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = at.x;
    e.button.y = at.y;
  }
  SDL_PushEvent(&e);
}

void PushKey(Uint32 type, SDL_Keycode key) {
  SDL_Event e{};
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.sym = key;
  SDL_PushEvent(&e);
}

void PushWindow(Uint8 event) {
  SDL_Event e{};
  e.window.type = SDL_WINDOWEVENT;
  e.window.event = event;
  SDL_PushEvent(&e);
}

// Runs frames until the object at `path` shows, at most `limit`; whether it did.
bool RunUntilShown(cli::GameHost& game, const std::string& path, int limit) {
  for (int i = 0; i < limit; i += 10) {
    if (WindowPointOf(game.engine(), path)) return true;
    game.Run(10);
  }
  return WindowPointOf(game.engine(), path).has_value();
}

void Tap(cli::GameHost& game, SDL_Point at, int holdFrames) {
  PushMouse(SDL_MOUSEMOTION, at);
  PushMouse(SDL_MOUSEBUTTONDOWN, at);
  game.Run(holdFrames);
  PushMouse(SDL_MOUSEBUTTONUP, at);
  game.Run(2);
}

std::string ReadText(const fs::path& file) {
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(SessionRecordReplay, AReplayedWindowSessionEndsInTheSameState) {
  const testing::UniqueTempDir dir("rampline-record");
  const fs::path recording = dir.path() / "session.txt";
  setenv("SDL_VIDEODRIVER", "offscreen", 1);

  nlohmann::json recorded;
  {
    cli::HostSettings s;
    s.dataDir = dir.path() / "window";
    fs::create_directories(s.dataDir);
    s.contentRoot = RAMPLINE_CONTENT_DIR;
    s.width = kWidth;
    s.height = kHeight;
    s.seed = 7;
    s.fixedStep = true;
    s.paceToRealTime = false;
    s.record = recording;
    s.watchCameraView = true;  // as --dump-state asks
    cli::GameHost game(s);
    ASSERT_TRUE(game.Boot({}));

    ASSERT_TRUE(RunUntilShown(game, "PrivacyPopup/Panel/Accept", 600));
    Tap(game, *WindowPointOf(game.engine(), "PrivacyPopup/Panel/Accept"), 3);
    ASSERT_TRUE(RunUntilShown(game, "LevelUI/Menu/TapToStart", 1800));
    const SDL_Point middle{kWidth / 2, kHeight / 2};
    // Start, and keep the finger down: the car drives while it is held.
    Tap(game, middle, 150);
    PushKey(SDL_KEYDOWN, SDLK_RIGHT);
    PushMouse(SDL_MOUSEMOTION, {middle.x + 30, middle.y});
    PushMouse(SDL_MOUSEBUTTONDOWN, {middle.x + 30, middle.y});
    game.Run(40);
    PushKey(SDL_KEYUP, SDLK_RIGHT);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    game.Run(30);
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    game.Run(60);
    PushMouse(SDL_MOUSEBUTTONDOWN, middle);
    game.Run(90);
    PushMouse(SDL_MOUSEBUTTONUP, middle);
    game.Run(60);
    ASSERT_NE(game.engine().activeSceneName(), cli::kBootScene);
    // As the program ends a run: it leaves (the exit time is stored), then dumps.
    game.Leave();
    recorded = game.DumpState();
    game.Shutdown();
  }
  const std::string script = ReadText(recording);
  for (const char* line : {"#@ seed 7", "#@ window 270x480", " mouse down left", " mouse move ",
                           " key down right", " pause", " resume", "#@ frames "}) {
    EXPECT_NE(script.find(line), std::string::npos) << "no '" << line << "' in\n" << script;
  }

  const fs::path replayDump = dir.path() / "replay.json";
  const std::string command =
      "'" + std::string(RAMPLINE_BINARY_DIR) + "/apps/rampline/rampline' --headless" +
      " --data-dir '" + (dir.path() / "replay").string() + "' --input-script '" +
      recording.string() + "' --dump-state '" + replayDump.string() + "' 2>/dev/null";
  const int status = std::system(command.c_str());
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << command;
  const nlohmann::json replayed = nlohmann::json::parse(ReadText(replayDump));

  // The session did something worth replaying: a run started and the car moved.
  EXPECT_GT(recorded["level"].value("_score", 0.0), 1.0) << recorded["level"].dump();
  EXPECT_EQ(replayed["frame"], recorded["frame"]);
  EXPECT_EQ(replayed["level"], recorded["level"]);
  EXPECT_EQ(replayed["prefs"], recorded["prefs"]);
  EXPECT_EQ(replayed["ui"], recorded["ui"]);
  EXPECT_EQ(replayed, recorded) << nlohmann::json::diff(recorded, replayed).dump(1);
}

}  // namespace
}  // namespace rampline
