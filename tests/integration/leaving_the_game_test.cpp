// Leaving the game on the desktop: a stop signal, a closed window and a run's frame
// limit are the player leaving, announced as the application pausing before it quits,
// so the exit time that pays the offline reward is on disk.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <csignal>
#include <filesystem>

#include "GameHost.h"
#include "StopSignals.h"
#include "engine/PreferenceStore.h"

namespace rampline {
namespace {

namespace fs = std::filesystem;

struct DataDir {
  DataDir() {
    std::string pattern = (fs::temp_directory_path() / "rampline-leave-XXXXXX").string();
    if (mkdtemp(pattern.data())) path = pattern;
  }
  ~DataDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  fs::path path;
};

cli::HostSettings Headless(const fs::path& dataDir) {
  cli::HostSettings s;
  s.headless = true;
  s.nullRenderer = true;
  s.dataDir = dataDir;
  s.contentRoot = RAMPLINE_CONTENT_DIR;
  return s;
}

// Long enough for the boot scene to hand over to the first course.
constexpr int64_t kFramesToTheCourse = 60 * 20;

std::string StoredExitTime(const fs::path& dataDir) {
  auto prefs = engine::OpenSqlitePreferenceStore(dataDir / "prefs.sqlite");
  return prefs->GetString("ExitTime", "none");
}

TEST(LeavingTheGame, ARunEndingAtItsFrameLimitWritesTheExitTime) {
  DataDir data;
  {
    cli::GameHost game(Headless(data.path));
    ASSERT_TRUE(game.Boot({}));
    game.Run(kFramesToTheCourse);
    ASSERT_NE(game.engine().activeSceneName(), cli::kBootScene);
    EXPECT_EQ(game.engine().prefs().GetString("ExitTime", "none"), "none") << "still playing";
    game.Leave();
    EXPECT_TRUE(game.engine().applicationPaused());
    game.Shutdown();
  }
  const std::string exitTime = StoredExitTime(data.path);
  ASSERT_NE(exitTime, "none");
  EXPECT_GT(std::stoll(exitTime), 1700000000LL);
}

// A game sent to the background by its script stays as it was when the run ends: the
// exit time of that pause stands and nothing announces a second one.
TEST(LeavingTheGame, ARunEndingWhilePausedKeepsThePausesExitTime) {
  DataDir data;
  std::string atPause;
  {
    cli::GameHost game(Headless(data.path));
    ASSERT_TRUE(game.Boot({}));
    game.Run(kFramesToTheCourse);
    game.engine().SetApplicationPaused(true);
    atPause = game.engine().prefs().GetString("ExitTime", "none");
    ASSERT_NE(atPause, "none");
    game.Run(600);  // ten simulated seconds in the background
    game.Shutdown();
  }
  EXPECT_EQ(StoredExitTime(data.path), atPause);
}

TEST(LeavingTheGame, AStopSignalPausesTheGameBeforeItQuits) {
  DataDir data;
  {
    cli::GameHost game(Headless(data.path));
    ASSERT_TRUE(game.Boot({}));
    game.Run(kFramesToTheCourse);
    ASSERT_NE(game.engine().activeSceneName(), cli::kBootScene);
    cli::InstallStopSignalHandlers();
    std::raise(SIGTERM);
    const int64_t before = game.engine().time().frameCount();
    game.Run(-1);  // would run for ever without the signal
    EXPECT_EQ(game.engine().time().frameCount(), before);
    EXPECT_TRUE(game.engine().applicationPaused());
    EXPECT_TRUE(game.engine().quitRequested());
    game.Shutdown();
  }
  const std::string exitTime = StoredExitTime(data.path);
  ASSERT_NE(exitTime, "none");
  EXPECT_GT(std::stoll(exitTime), 1700000000LL);
}

}  // namespace
}  // namespace rampline
