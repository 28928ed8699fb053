// From the first frame to the first course: the loading screen shows at once (the
// privacy popup of a first start over it), a first start waits only for the popup and
// the SDK's first-run wait, and a returning player is on the course in about a second.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GameAssembly.h"
#include "GameHost.h"
#include "app/AppService.h"
#include "sdk/Tovik.h"
#include "support/UniqueTempDir.h"

namespace rampline::cli {
namespace {

HostSettings Headless(const std::filesystem::path& dataDir) {
  // One process, several starts: each begins with the process-wide state of a fresh one.
  sdk::Tovik::ResetForNewEngine();
  app::AppService::ResetForNewEngine();
  HostSettings s;
  s.headless = true;
  s.nullRenderer = true;
  s.dataDir = dataDir;
  s.contentRoot = RAMPLINE_CONTENT_DIR;
  return s;
}

// Frames run until the boot scene has handed over to a course (-1: not within the limit).
int64_t FramesToTheCourse(GameHost& game, int64_t limit) {
  for (int64_t frame = 1; frame <= limit; ++frame) {
    game.Run(1);
    if (game.engine().activeSceneName() != kBootScene) return frame;
  }
  return -1;
}

bool Shows(const std::vector<std::pair<std::string, std::string>>& texts, const std::string& path,
           const std::string& text) {
  for (const auto& [p, t] : texts) {
    if (p == path) return t == text;
  }
  return false;
}

TEST(Boot, TheLoadingScreenShowsFromTheFirstFrameWithThePopupOverIt) {
  testing::UniqueTempDir data("rampline-boot");
  GameHost game(Headless(data.path()));
  ASSERT_TRUE(game.Boot({}));
  game.Run(1);
  const auto texts = VisibleUiTexts(game.engine());
  EXPECT_TRUE(Shows(texts, "LoadingScreen/Title", "RAMPLINE"));
  EXPECT_TRUE(Shows(texts, "LoadingScreen/LoadingText", "LOADING..."));
  // Drawn in order: the popup comes after the loading screen, so it lies over it.
  size_t loading = texts.size(), popup = texts.size();
  for (size_t i = 0; i < texts.size(); ++i) {
    if (texts[i].first.rfind("LoadingScreen/", 0) == 0) loading = std::min(loading, i);
    if (texts[i].first.rfind("PrivacyPopup/", 0) == 0) popup = std::min(popup, i);
  }
  ASSERT_LT(popup, texts.size()) << "a first start asks for consent";
  EXPECT_LT(loading, popup);
  game.Shutdown();
}

// A first start: the popup accepts itself after 1 s headless, then the SDK waits its
// first-run time (3 s in the shipped local configuration) and attribution answers an
// organic install after 0.5 s of that; the start no longer waits out attribution's 10 s.
// A returning player has nothing to wait for but attribution's half second and the
// remote fetch.
TEST(Boot, AFirstStartWaitsForThePopupAndTheFirstRunWaitAndAReturningPlayerAboutASecond) {
  testing::UniqueTempDir data("rampline-boot");
  int64_t first = 0, returning = 0;
  {
    GameHost game(Headless(data.path()));
    ASSERT_TRUE(game.Boot({}));
    first = FramesToTheCourse(game, 60 * 15);
    game.Shutdown();
  }
  {
    GameHost game(Headless(data.path()));
    ASSERT_TRUE(game.Boot({}));
    returning = FramesToTheCourse(game, 60 * 15);
    game.Shutdown();
  }
  EXPECT_GE(first, 60 * 4) << "popup (1 s) and first-run wait (3 s)";
  EXPECT_LE(first, 60 * 5);
  EXPECT_GT(returning, 0);
  EXPECT_LE(returning, 60 * 1.25);
}

}  // namespace
}  // namespace rampline::cli
