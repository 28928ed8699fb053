// A script's pause freezes the game, and its clock goes on so that the resume after
// it is reached.
#include <gtest/gtest.h>

#include "InputScript.h"
#include "engine/Engine.h"
#include "engine/PreferenceStore.h"

namespace rampline::cli {
namespace {

struct FrameCounter : engine::Component {
  int frames = 0;
  void OnFrame() override { ++frames; }
};

TEST(InputScriptPause, TheResumeComesAndTheGameSkipsTheTimeBetween) {
  engine::EngineConfig config;
  config.prefs = engine::MakeMemoryPreferenceStore();
  engine::Engine e(std::move(config));
  InputScriptParse parse = ParseInputScript("1.0 pause\n3.0 resume\n", "script");
  ASSERT_TRUE(parse.error.empty()) << parse.error;
  auto* player = e.AddSystem(std::make_unique<InputScriptPlayer>(std::move(parse.events), nullptr));
  auto* counter = e.CreateObject("Counter")->AddComponent<FrameCounter>();
  for (int i = 0; i < 300; ++i) e.RunFrame(1.0 / 60.0);  // five seconds
  EXPECT_TRUE(player->finished());
  EXPECT_FALSE(e.applicationPaused());
  // Two of the five seconds are spent away; the frames that pause and resume too.
  EXPECT_NEAR(counter->frames, 180, 2);
  EXPECT_NEAR(e.time().unscaledTime(), 3.0, 0.05);
  EXPECT_NEAR(e.time().realtimeSinceStartup(), 5.0, 1e-6);
}

}  // namespace
}  // namespace rampline::cli
