// A whole level through its UI, headless, on the shipped content: a fresh store,
// start, drive, the end screen, collect, and the next attempt, with the stored
// progress checked at each step. Also reports the frame cost of a level with its UI.
#include <chrono>
#include <cstdio>

#include "app/AppTypes.h"
#include "engine/audio/Audio.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/RenderTypes.h"
#include "game/constants/Constants.h"
#include "ui_test_support.h"

namespace rampline::game::uitest {
namespace {

class LevelRunTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    engine::physics::RegisterPhysicsTypes();
    engine::audio::RegisterAudioTypes();
    engine::render::RegisterRenderTypes();
    app::RegisterAppTypes();
    // The shipped scenes, with everything else of the scratch root.
    std::filesystem::remove_all(root / "scenes");
    std::filesystem::create_directory_symlink(
        std::filesystem::path(RAMPLINE_CONTENT_DIR) / "scenes", root / "scenes");
    std::filesystem::create_directory_symlink(
        std::filesystem::path(RAMPLINE_CONTENT_DIR) / "materials", root / "materials");
    std::filesystem::create_directory_symlink(
        std::filesystem::path(RAMPLINE_CONTENT_DIR) / "textures", root / "textures");
  }

  // Runs frames until `done` or `seconds` of frames have passed; the frame time spent.
  double RunUntil(const std::function<bool()>& done, double seconds, int* frames = nullptr) {
    const auto start = std::chrono::steady_clock::now();
    int n = 0;
    for (; n < static_cast<int>(seconds * 60.0) && !done(); ++n) Frame();
    if (frames) *frames = n;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

TEST_F(LevelRunTest, FreshStoreStartDriveEndCollectAndTheNextAttempt) {
  MakeEngine();
  engine::physics::InstallPhysics(*engine);
  const std::string sceneName = Constants::GetSceneName(0);
  ASSERT_TRUE(engine->LoadSceneNow(sceneName));
  if (!engine->FindByPath("LevelUI"))
    GTEST_SKIP() << sceneName << " does not place the level UI yet";
  Frame();
  gc = engine->FindObjectOfType<GameControllerScript>();
  ASSERT_NE(gc, nullptr);
  ASSERT_EQ(gc->uiController.get(), engine->FindByPath("LevelUI")->GetComponent<UIController>());

  // Fresh store: the menu of level 1, nothing attempted, no offline screen.
  EXPECT_FALSE(engine->prefs().HasKey("Attempt"));
  EXPECT_TRUE(Active("Menu"));
  EXPECT_FALSE(Active("Offline"));
  EXPECT_EQ(TextOf("Menu/Cash"), "0<sprite index=0>");
  EXPECT_EQ(gc->Phase(), "menu");

  ASSERT_TRUE(Press("Menu/StartButton"));
  EXPECT_EQ(Int("Attempt"), 1);
  EXPECT_EQ(gc->Phase(), "run");
  EXPECT_TRUE(Active("Hud/Distance"));

  // Hold the screen to drive until the run is over.
  const engine::Vec2 centre(static_cast<float>(engine->screen().width) / 2.f,
                            static_cast<float>(engine->screen().height) / 2.f);
  engine->input().InjectTouch(0, engine::TouchPhase::Began, centre);
  int frames = 0;
  const double spent = RunUntil(
      [&] { return gc->Phase() == "endScreen" || gc->Phase() == "newCarScreen"; }, 90.0, &frames);
  engine->input().InjectTouch(0, engine::TouchPhase::Ended, centre);
  if (frames > 0) {
    std::printf("level run with its UI: %d frames, %.3f ms a frame (this build)\n", frames,
                spent * 1000.0 / frames);
  }
  if (gc->Phase() == "newCarScreen") {
    ASSERT_TRUE(Press("NewCar/Background/SkipButton"));
  }
  ASSERT_EQ(gc->Phase(), "endScreen");
  EXPECT_TRUE(Active("EndScreen"));
  EXPECT_GT(gc->_score, 0.f);
  EXPECT_EQ(Int(Constants::SaveKeys::GetObstaclesOnLevelKey(0)), gc->_obstaclesPassed);
  EXPECT_EQ(TextOf("EndScreen/ProgressBar/Dymek/Licznik"),
            "X" + std::to_string(gc->_obstaclesPassed));
  EXPECT_EQ(engine->time().timeScale(), 0.f);

  const int reward = gc->_totalReward;
  EXPECT_GT(reward, 0);
  const std::string collect =
      gc->_levelUp ? "EndScreen/NextLevelButton" : "EndScreen/CollectButton";
  ASSERT_TRUE(Press(collect));
  if (!gc->_levelUp) {
    EXPECT_EQ(Int("Cash"), reward);
  }
  EXPECT_TRUE(gc->nextSceneRequested());
  Frame();  // the scene swap

  // The next attempt of the same stage (or the bonus stage after a win).
  gc = engine->FindObjectOfType<GameControllerScript>();
  ASSERT_NE(gc, nullptr);
  Frame();
  EXPECT_EQ(gc->Phase(), "menu");
  EXPECT_TRUE(Active("Menu"));
  const bool won = Int("StageId") == 1;
  EXPECT_EQ(TextOf("Menu/Cash"), std::to_string(won ? 0 : reward) + "<sprite index=0>");
  ASSERT_TRUE(Press("Menu/StartButton"));
  EXPECT_EQ(Int("Attempt"), won ? 1 : 2);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace rampline::game::uitest
