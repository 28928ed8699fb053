// What --record writes is what a replay feeds back: the input a recorded engine was
// handed (pointer, button, key, finger, a pause and its resume) reaches a replaying
// engine in the same frames, in the recorded screen's pixels even when the window was
// shrunk to half that size, and the header says how the session was made.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "InputScript.h"
#include "SessionRecorder.h"
#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "support/UniqueTempDir.h"

namespace rampline::cli {
namespace {

// One frame's input as the game reads it, in the recorded screen's pixels.
struct Seen {
  float x, y;
  bool button, space, paused;
  int touches;
  bool operator==(const Seen&) const = default;
};

Seen Look(engine::Engine& e, float scale) {
  const engine::Input& in = e.input();
  return {in.mousePosition().x * scale, in.mousePosition().y * scale, in.GetMouseButton(0),
          in.GetKey("space"),           e.applicationPaused(),        in.touchCount()};
}

// Goes to the background and back as a window does: while pumping its events.
struct FakeWindow final : engine::EngineSystem {
  int frame = 0;
  void PollEvents(engine::Engine& e) override {
    if (frame == 40) e.SetApplicationPaused(true);  // lifts a held key by itself
    if (frame == 50) e.SetApplicationPaused(false);
    ++frame;
  }
};

std::unique_ptr<engine::Engine> MakeEngine(int width, int height) {
  engine::EngineConfig config;
  config.prefs = engine::MakeMemoryPreferenceStore();
  auto e = std::make_unique<engine::Engine>(std::move(config));
  e->screen().width = width;
  e->screen().height = height;
  return e;
}

TEST(SessionRecorder, AReplayFeedsTheRecordedInputInTheSameFrames) {
  const testing::UniqueTempDir dir("rampline-recorder");
  const auto file = dir.path() / "session.txt";
  constexpr int kFrames = 80;

  // The window was shrunk to 270x480 from the 540x960 the session is recorded at.
  auto window = MakeEngine(270, 480);
  std::vector<Seen> recorded;
  {
    auto recorder =
        std::make_unique<SessionRecorder>(file, RecordingStart{9, 540, 960, "00ab", 1798000000000});
    ASSERT_TRUE(recorder->ok());
    SessionRecorder* rec = recorder.get();
    rec->Attach(*window);
    window->AddSystem(std::move(recorder));
    window->AddSystem(std::make_unique<FakeWindow>());
    engine::Input& in = window->input();
    for (int frame = 0; frame < kFrames; ++frame) {
      switch (frame) {
        case 10:
          in.InjectPointer({100.5f, 300.5f});
          in.InjectMouseButton(0, true);
          break;
        case 14:
          in.InjectPointer({120.5f, 310.5f});
          break;
        case 20:
          in.InjectMouseButton(0, false);
          break;
        case 30:
          in.InjectKey("space", true);
          break;
        case 55:
          in.InjectTouch(2, engine::TouchPhase::Began, {50.5f, 60.5f});
          break;
        case 58:
          in.InjectTouch(2, engine::TouchPhase::Ended, {52.5f, 61.5f});
          break;
      }
      window->RunFrame(1.0 / 60.0);
      recorded.push_back(Look(*window, 2.f));
    }
    rec->Finish(kFrames);
  }

  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  InputScriptParse parse = ParseInputScript(text.str(), file.string());
  ASSERT_TRUE(parse.error.empty()) << parse.error;
  EXPECT_EQ(parse.header.seed.value_or(0), 9u);
  EXPECT_EQ(parse.header.width.value_or(0), 540);
  EXPECT_EQ(parse.header.height.value_or(0), 960);
  EXPECT_EQ(parse.header.settingsDigest, "00ab");
  EXPECT_EQ(parse.header.clockStartMs.value_or(0), 1798000000000);
  EXPECT_EQ(parse.header.frames.value_or(0), kFrames);
  // The finger's lift at (52.5, 61.5) of 270x480, bottom-left: (105, 837) of 540x960, top-left.
  EXPECT_NE(text.str().find(" touch up 105 837 2\n"), std::string::npos) << text.str();

  auto replay = MakeEngine(540, 960);
  replay->AddSystem(std::make_unique<InputScriptPlayer>(std::move(parse.events), nullptr));
  for (int frame = 0; frame < kFrames; ++frame) {
    replay->RunFrame(1.0 / 60.0);
    ASSERT_EQ(Look(*replay, 1.f), recorded[static_cast<size_t>(frame)]) << "frame " << frame << "\n"
                                                                        << text.str();
  }
}

}  // namespace
}  // namespace rampline::cli
