// The frame overlay: F3 shows the last frame's figures and a bar for every frame of the
// last second, and hides them again. Headless frames are 1/60 s of simulated time, so
// the figures a tester reads are known in advance: 16.7 ms, 60 a second, 60 bars.
#include <gtest/gtest.h>

#include <string>

#include "GameAssembly.h"
#include "GameHost.h"
#include "support/UniqueTempDir.h"

namespace rampline {
namespace {

std::string FiguresShown(cli::GameHost& game) {
  for (const auto& [path, text] : cli::VisibleUiTexts(game.engine())) {
    if (path == "FrameOverlay/Overlay/Box/Figures") return text;
  }
  return {};
}

int BarsShown(cli::GameHost& game) {
  engine::SceneObject* graph = game.engine().FindByPath("FrameOverlay/Overlay/Box/Graph");
  if (!graph || !graph->activeInHierarchy()) return 0;
  int shown = 0;
  for (const auto& child : graph->children())
    shown += child->name() == "Bar" && child->activeSelf();
  return shown;
}

TEST(FrameOverlay, F3ShowsTheLastFrameAndTheLastSecond) {
  const testing::UniqueTempDir dir("rampline-overlay");
  cli::HostSettings s;
  s.headless = true;
  s.nullRenderer = true;
  s.dataDir = dir.path();
  s.contentRoot = RAMPLINE_CONTENT_DIR;
  cli::GameHost game(s);
  ASSERT_TRUE(game.Boot({}));
  game.Run(30);
  EXPECT_EQ(FiguresShown(game), "");

  auto tap = [&](const char* key) {
    game.engine().input().InjectKey(key, true);
    game.Run(1);
    game.engine().input().InjectKey(key, false);
    game.Run(1);
  };
  tap("f3");
  game.Run(120);
  const std::string figures = FiguresShown(game);
  EXPECT_NE(figures.find("frame 16.7 ms (60 fps)"), std::string::npos) << figures;
  EXPECT_NE(figures.find("draw calls"), std::string::npos) << figures;
  EXPECT_EQ(BarsShown(game), 60);
  tap("f3");
  EXPECT_EQ(FiguresShown(game), "");
  game.Shutdown();
}

}  // namespace
}  // namespace rampline
