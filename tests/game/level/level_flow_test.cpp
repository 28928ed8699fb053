/*
 * Plays whole levels through the controller and checks what is left in its fields, the scene, the
 * preferences and the recorded service calls. The usual path is LoadLevel, StartLevel, some course
 * events, ShowEndScreen, then CheckForWindowsBeforeEnd, which pays out and leaves unless another
 * screen holds the level. Starting values go in with MakeEngine, and the recording service is
 * installed before the level loads. The recorder outlives the engines made in a loop, so tests
 * that check its counts or events over several passes clear them first. A requested scene replaces
 * the current one only on the next frame, after which the old controller pointer must not be used.
 */
#include <gtest/gtest.h>

#include "game/level/LevelState.h"
#include "game/ui/TurboBar.h"
#include "level_test_support.h"

namespace rampline::game::testing {
namespace {

class LevelFlowTest : public LevelTest {};

TEST_F(LevelFlowTest, FreshInstallWaitsFrozenBehindTheMenuAndCountsTheFirstAttempt) {
  MakeEngine();
  UseRecordingService();
  EXPECT_EQ(DumpLevelState(*engine)["phase"], "none");
  GameControllerScript* gc = LoadLevel();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->_stageId, 0);
  EXPECT_FALSE(gc->_isBonusLevel);
  // The zero time scale holds the course still behind the menu until StartLevel sets it to 1.
  EXPECT_EQ(engine->time().timeScale(), 0.f);
  EXPECT_EQ(gc->Phase(), "menu");
  EXPECT_FALSE(Find("Canvas/Offline")->activeSelf());
  EXPECT_EQ(gc->_offlineBonus, 0);
  EXPECT_EQ(rec->banners, 1);
  // Loading alone doesn't count as an attempt. The key first appears when StartLevel writes 1.
  EXPECT_FALSE(engine->prefs().HasKey("Attempt"));

  gc->StartLevel();
  EXPECT_EQ(engine->time().timeScale(), 1.f);
  EXPECT_EQ(engine->prefs().GetInt("Attempt"), 1);
  EXPECT_FALSE(Find("Canvas/MainMenu")->activeSelf());
  // The numbers are stage, level and attempt. The attempt is already 1, so it is raised before the
  // event is sent.
  EXPECT_EQ(rec->events, (std::vector<std::string>{"level_start 0 0 1", "levelN_start 0 0"}));
  EXPECT_EQ(rec->light, 1);
  // The base level has no car: upgrades are skipped with the error line.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0], "ApplyUpgrades - missing SimpleCarController");
}

TEST_F(LevelFlowTest, BonusStageSwapsBonusObjectsAndSky) {
  // Stage 13 is odd and so a bonus level. It lies in the second cycle, where the rule must still
  // hold.
  MakeEngine({{"StageId", 13}});
  GameControllerScript* gc = LoadLevel();
  ASSERT_NE(gc, nullptr);
  EXPECT_TRUE(gc->_isBonusLevel);
  EXPECT_TRUE(Find("BonusOnly")->activeSelf());
  EXPECT_FALSE(Find("NormalOnly")->activeSelf());
  EXPECT_EQ(gc->_activeSkybox, "sky/bonus");
}

TEST_F(LevelFlowTest, EndRewardAndBonusInSinglePrecision) {
  struct Case {
    float score;
    int coins, cashBonusLevel, reward, bonus;
  };
  // The reward is ten times the score plus ten per coin, cut to a whole number: 12.34 with 3 coins
  // gives 123 + 30 = 153. The bonus adds a fifth of the reward per cash bonus level, cut again:
  // 153 x 0.2 x 2 = 61.2 gives 61. In the third row 999.9 is cut to 999 and not rounded to 1000.
  const Case cases[] = {
      {12.34f, 3, 2, 153, 61}, {0.f, 0, 5, 0, 0}, {99.99f, 0, 1, 999, 199}, {1.05f, 1, 0, 20, 0}};
  for (const Case& c : cases) {
    MakeEngine({{"CashBonusLevel", c.cashBonusLevel}});
    GameControllerScript* gc = LoadLevel();
    gc->_score = c.score;
    gc->_coinsCollected = c.coins;
    gc->ShowEndScreen();
    EXPECT_EQ(gc->_reward, c.reward) << c.score;
    EXPECT_EQ(gc->_totalReward, c.reward + c.bonus) << c.score;
    EXPECT_TRUE(gc->_endScreen);
    EXPECT_TRUE(Find("Canvas/EndScreen")->activeSelf());
    EXPECT_FALSE(Find("Canvas/TurboBar")->activeSelf());
  }
}

TEST_F(LevelFlowTest, MultiplierVideoPaysOnlyWhenFinished) {
  MakeEngine({{"Cash", 50}});
  GameControllerScript* gc = LoadLevel();
  gc->_score = 10.f;
  gc->ShowEndScreen();
  // Sets the multiplier that GiveBonusCoins applies, so it has to come first.
  gc->SetBonusCoinsForAd(3);
  gc->GiveBonusCoins(app::VideoResult::Canceled);
  // A canceled video leaves the plain reward of 100. The finished one afterwards still triples it
  // to 300, so canceling doesn't use up the offer.
  EXPECT_EQ(gc->_totalReward, 100);
  gc->GiveBonusCoins(app::VideoResult::Finished);
  EXPECT_EQ(gc->_totalReward, 300);
  gc->CheckForWindowsBeforeEnd();
  // Cash is paid at this step, 50 + 300, and not when the end screen opens.
  EXPECT_EQ(engine->prefs().GetInt("Cash"), 350);
}

// From each kind of stage, win or lose, what the store holds after leaving it.
TEST_F(LevelFlowTest, StageProgression) {
  struct Case {
    const char* name;
    int stage;
    bool targetHit;
    bool skip;
    int nextStage;
    int cash;  // starting cash 1000, reward 100 (score 10) + bonus 0.2 x 2 x 100
    bool upgradesReset;
    int interstitials;
  };
  // A normal win moves on to the bonus stage and starts it with no cash and no upgrades. A normal
  // loss pays 140 and replays the stage with its upgrades kept. A bonus stage is left whatever the
  // result, its upgrades reset but its cash kept. Skipping pays nothing, and only the wins go
  // without an interstitial.
  const Case cases[] = {
      {"normal won", 4, true, false, 5, 0, true, 0},
      {"normal lost", 4, false, false, 4, 1140, false, 1},
      {"normal skipped", 4, false, true, 4, 1000, false, 1},
      {"bonus won", 5, true, false, 6, 1140, true, 0},
      {"bonus lost", 5, false, false, 6, 1140, true, 1},
      {"bonus skipped", 5, false, true, 6, 1000, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rec->interstitials = 0;
    MakeEngine({{"StageId", c.stage},
                {"Cash", 1000},
                {"TiresLevel", 3},
                {"PowerLevel", 2},
                {"CashBonusLevel", 2},
                {"SecretPowerLevel", 4},
                {"SecretTiresLevel", 5},
                {"FakePowerLevel", 6},
                {"FakeTiresLevel", 8},
                {"Attempt", 2},
                {"Level", 1},
                {"WeatherConditions", 2},
                {"ShownTiresLevel", 7},
                {"ShownPowerLevel", 6}});
    UseRecordingService();
    GameControllerScript* gc = LoadLevel();
    gc->StartLevel();
    gc->_score = 10.f;
    // The hit has to be recorded before the end screen, which settles the run as won or lost.
    if (c.targetHit) gc->TargetHit();
    if (c.skip) {
      gc->SkipLevel();
    } else {
      gc->ShowEndScreen();
      gc->CheckForWindowsBeforeEnd();
    }
    auto& prefs = engine->prefs();
    EXPECT_EQ(prefs.GetInt("StageId"), c.nextStage);
    EXPECT_EQ(prefs.GetInt("Cash"), c.cash);
    EXPECT_EQ(rec->interstitials, c.interstitials);
    // The shown levels are not part of the reset and keep their values in each row.
    EXPECT_EQ(prefs.GetInt("ShownTiresLevel"), 7);
    EXPECT_EQ(prefs.GetInt("ShownPowerLevel"), 6);
    // Every level and counter the stage reset clears, with the value it held before.
    const std::pair<const char*, int> stageValues[] = {
        {"TiresLevel", 3},       {"PowerLevel", 2},
        {"CashBonusLevel", 2},   {"SecretPowerLevel", 4},
        {"SecretTiresLevel", 5}, {"FakePowerLevel", 6},
        {"FakeTiresLevel", 8},   {"Level", 1}};
    if (c.upgradesReset) {
      // The default of -1 tells a stored 0 from a missing key: the reset writes zeros here, while
      // it removes WeatherConditions altogether.
      for (const auto& [key, before] : stageValues) EXPECT_EQ(prefs.GetInt(key, -1), 0) << key;
      EXPECT_EQ(prefs.GetInt("Attempt", -1), 0);
      EXPECT_FALSE(prefs.HasKey("WeatherConditions"));
    } else {
      for (const auto& [key, before] : stageValues) EXPECT_EQ(prefs.GetInt(key, -1), before) << key;
      // The stored 2 was raised to 3 by StartLevel, and a replay keeps the count so that the next
      // try is the fourth.
      EXPECT_EQ(prefs.GetInt("Attempt"), 3);
      EXPECT_NE(prefs.GetInt("WeatherConditions"), 2);  // a new preset for the replay
    }
    EXPECT_EQ(gc->Phase(), "leaving");
    Frame();  // the requested scene replaces this one
    EXPECT_EQ(engine->activeSceneName(), Constants::GetSceneName(c.nextStage));
  }
}

TEST_F(LevelFlowTest, RateUsScreenHoldsTheLevelUntilItsButtons) {
  MakeEngine({{"StageId", 2}});
  UseRecordingService();
  rec->rateUsDue = true;
  GameControllerScript* gc = LoadLevel();
  gc->_score = 1.f;
  gc->ShowEndScreen();
  gc->CheckForWindowsBeforeEnd();
  // The reward of 10 is already stored while the screen is open, so closing the game there doesn't
  // lose it.
  EXPECT_EQ(engine->prefs().GetInt("Cash"), 10);
  EXPECT_TRUE(Find("Canvas/RateUs")->activeSelf());
  EXPECT_FALSE(gc->nextSceneRequested());
  // Leaving through EndLevel requests the next scene and shows the interstitial, which the open
  // screen had held back.
  gc->EndLevel();
  EXPECT_TRUE(gc->nextSceneRequested());
  EXPECT_EQ(rec->interstitials, 1);
}

TEST_F(LevelFlowTest, SecondNextStageWhileLoadingDoesNotSkipAStage) {
  MakeEngine({{"StageId", 6}, {"Cash", 300}});
  UseRecordingService();
  GameControllerScript* gc = LoadLevel();
  gc->NextStage(true);
  // The old controller lives until the frame ends, so a second call can reach it. It must not move
  // the stage to 8 or report the step again.
  gc->NextStage(true);
  EXPECT_EQ(engine->prefs().GetInt("StageId"), 7);
  EXPECT_EQ(std::count(rec->events.begin(), rec->events.end(), "next_stage 7"), 1);
  Frame();
  EXPECT_EQ(engine->activeSceneName(), Constants::GetSceneName(7));
  EXPECT_EQ(engine->FindObjectOfType<GameControllerScript>()->_stageId, 7);
}

TEST_F(LevelFlowTest, EndingAgainWhileTheNextSceneLoadsChangesNothing) {
  for (int stage : {2, 3}) {  // a lost normal level is replayed, a lost bonus level left
    SCOPED_TRACE(stage);
    rec->interstitials = 0;
    MakeEngine({{"StageId", stage}, {"WeatherConditions", 2}});
    UseRecordingService();
    GameControllerScript* gc = LoadLevel();
    gc->EndLevel();
    // Taken after the first call, which may have drawn new weather for a replay. A repeated call
    // that drew again would change it.
    const int weather = engine->prefs().GetInt("WeatherConditions", -1);
    for (int again = 0; again < 5; ++again) gc->EndLevel();
    EXPECT_EQ(engine->prefs().GetInt("WeatherConditions", -1), weather);
    // Stage 2 is a normal level and stays, while bonus stage 3 moves on to 4 even when lost.
    EXPECT_EQ(engine->prefs().GetInt("StageId"), stage == 2 ? 2 : 4);
    EXPECT_EQ(rec->interstitials, 1);
  }
}

TEST_F(LevelFlowTest, EndCountdownLeadsToTheEndScreenOrTheNewCarScreen) {
  for (bool carHit : {false, true}) {
    SCOPED_TRACE(carHit);
    MakeEngine();
    GameControllerScript* gc = LoadLevel();
    gc->StartLevel();
    // Touching a new car during the run makes the countdown end on the new car screen instead of
    // the end screen.
    if (carHit) gc->CarUnlockHit(2, false, false);
    gc->_endCountdown = true;
    // The countdown is started by hand, with its full time left. It must still be running after 80
    // frames and be over after 100, about 1.67 s at 60 frames a second.
    gc->_endTime = gc->timeToEnd;
    for (int i = 0; i < 80; ++i) Frame();  // 1.33 s
    EXPECT_FALSE(gc->_endScreen);
    EXPECT_EQ(gc->Phase(), "countdown");
    for (int i = 0; i < 20; ++i) Frame();
    // Time stops for either screen, so the course stands still while the player chooses.
    EXPECT_EQ(engine->time().timeScale(), 0.f);
    EXPECT_EQ(gc->_endScreen, !carHit);
    EXPECT_EQ(Find("Canvas/NewCar")->activeSelf(), carHit);
    EXPECT_EQ(gc->Phase(), carHit ? "newCarScreen" : "endScreen");
    if (carHit) {
      // Answering the new car offer leads on to the end screen, so the run's reward is still
      // shown.
      gc->GiveNewCar(app::VideoResult::Finished);
      EXPECT_TRUE(gc->_endScreen);
      EXPECT_FALSE(Find("Canvas/NewCar")->activeSelf());
      Frame();
      EXPECT_EQ(gc->Phase(), "endScreen");
    }
  }
}

TEST_F(LevelFlowTest, BestObstacleCountIsKeptPerStageNumber) {
  // Stage 12 plays the same scene as stage 0, but the record belongs to the full stage number.
  // Stage 0's 9 must neither block the new 4 nor be overwritten by it.
  MakeEngine({{"StageId", 12}, {"ObstaclesOnLevel0", 9}});
  GameControllerScript* gc = LoadLevel();
  gc->_levelTarget = 9;
  gc->_obstaclesPassed = 4;
  gc->TargetHit();
  gc->ShowEndScreen();
  // The real count of 4 is stored, although the field is then raised to the target of 9 for
  // display.
  EXPECT_EQ(engine->prefs().GetInt("ObstaclesOnLevel12"), 4);
  EXPECT_EQ(engine->prefs().GetInt("ObstaclesOnLevel0"), 9);
  EXPECT_EQ(gc->_obstaclesPassed, 9);  // a won level shows full progress
  gc->_obstaclesPassed = 3;
  // Makes the second run a lost one. As a win, the count would be raised to the target again and
  // the 3 would not stay in the field.
  gc->_levelUp = false;
  gc->ShowEndScreen();
  // A run with 3 doesn't replace the better 4.
  EXPECT_EQ(engine->prefs().GetInt("ObstaclesOnLevel12"), 4);
}

TEST_F(LevelFlowTest, CourseEventsCountAndReport) {
  MakeEngine();
  GameControllerScript* gc = LoadLevel();
  gc->CoinCollected();
  gc->ObstaclePassed();
  gc->ObstaclePassed();
  gc->_score = 3.3f;
  // Touching down freezes the score and works out a first reward from the distance alone: 3.3 x 10
  // = 33. The coin's ten are not in it yet.
  gc->CarTouchedDown();
  EXPECT_EQ(gc->_coinsCollected, 1);
  EXPECT_EQ(gc->_obstaclesPassed, 2);
  EXPECT_FALSE(gc->_updateScore);
  EXPECT_EQ(gc->_reward, 33);
  gc->TargetHit();
  EXPECT_TRUE(gc->_levelUp);
  EXPECT_TRUE(Find("Confetti")->activeSelf());
  EXPECT_EQ(gc->GetLevelType(), LevelType::Horizontal);

  const nlohmann::json state = DumpLevelState(*engine);
  EXPECT_EQ(state["stage"], 0);
  // StartLevel was never called, so the phase is still the menu even though course events have
  // been counted.
  EXPECT_EQ(state["phase"], "menu");
  EXPECT_EQ(state["_coinsCollected"], 1);
  EXPECT_EQ(state["_obstaclesPassed"], 2);
  EXPECT_EQ(state["_reward"], 33);
  EXPECT_EQ(state["_levelUp"], true);
}

TEST_F(LevelFlowTest, CoinTrailsOnNormalAndBonusLevels) {
  struct Case {
    int stage;
    size_t copies;
    float x;
  };
  // A normal stage gets one trail in the middle. A bonus stage gets two copies of the straight
  // trail, half a unit to each side.
  for (const Case& c : {Case{0, 1, 0.f}, Case{1, 2, -0.5f}}) {
    MakeEngine({{"StageId", c.stage}});
    GameControllerScript* gc = LoadLevel();
    std::vector<engine::SceneObject*> trails;
    engine->ForEachRoot([&](engine::SceneObject& o) {
      if (o.name() == "CoinsLeft" || o.name() == "CoinsStraight") trails.push_back(&o);
    });
    ASSERT_EQ(trails.size(), c.copies) << c.stage;
    EXPECT_FLOAT_EQ(trails[0]->transform().position().x, c.x);
    if (c.stage % 2 == 1) {
      EXPECT_EQ(trails[0]->name(), "CoinsStraight");
      EXPECT_FLOAT_EQ(trails[1]->transform().position().x, 0.5f);
    }
    for (auto* trail : trails) {
      for (const auto& coin : trail->children()) {
        // Each coin must point back to this level's controller, since that is where a collected
        // coin is counted.
        EXPECT_EQ(coin->GetComponent<CoinScript>()->gc.get(), gc);
      }
    }
  }
}

// Where a normal level's one trail goes, by level kind and by whether steering is unlocked:
// locked, the last trail; unlocked, a random one of the others (with two trails, the first).
// The vertical course lies 15 back, the cyberpunk one 1.5 up.
TEST_F(LevelFlowTest, CoinTrailPlacementPerLevelKind) {
  struct Case {
    const char* kind;
    bool steering;
    const char* trail;
    float y, z;
  };
  // The last two columns are the trail's y and z. Its x stays 0 for each kind, and steering
  // changes which trail is used but not where it lies.
  const Case cases[] = {
      {"Horizontal", false, "CoinsStraight", 0.f, 0.f},
      {"Horizontal", true, "CoinsLeft", 0.f, 0.f},
      {"HorizontalBoost", false, "CoinsStraight", 0.f, 0.f},
      {"Vertical", false, "CoinsStraight", 0.f, -15.f},
      {"Vertical", true, "CoinsLeft", 0.f, -15.f},
      {"Cyberpunk", false, "CoinsStraight", 1.5f, 0.f},
      {"Cyberpunk", true, "CoinsLeft", 1.5f, 0.f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + (c.steering ? " steering" : " locked"));
    controller["_levelType"] = c.kind;
    MakeEngine({{"StageId", 0}});
    // Without the SDK wrapper steering counts as unlocked; the recording one leaves the
    // remote switch at its default, locked.
    if (!c.steering) UseRecordingService();
    LoadLevel();
    std::vector<engine::SceneObject*> trails;
    engine->ForEachRoot([&](engine::SceneObject& o) {
      if (o.name() == "CoinsLeft" || o.name() == "CoinsStraight") trails.push_back(&o);
    });
    // Exactly one trail may remain on a normal level, so the trails that were not picked must not
    // be in the scene.
    ASSERT_EQ(trails.size(), 1u);
    EXPECT_EQ(trails[0]->name(), c.trail);
    EXPECT_FLOAT_EQ(trails[0]->transform().position().x, 0.f);
    EXPECT_FLOAT_EQ(trails[0]->transform().position().y, c.y);
    EXPECT_FLOAT_EQ(trails[0]->transform().position().z, c.z);
  }
}

// The level's end reports the stage, the level, the attempt, the obstacles passed (the full
// count on a win) and whether the level was won.
TEST_F(LevelFlowTest, LevelEndReportsItsValues) {
  struct Case {
    int stage;
    bool win;
    int passed;
    const char* end;
  };
  // The base controller takes its target from the test; a variant sets it from the scene.
  // Stage 3 is a bonus level: its count is reported as passed even on a win.
  const Case cases[] = {
      {2, false, 4, "level_end 2 1 3 4 lost"},
      {2, true, 4, "level_end 2 1 3 10 win"},
      {3, true, 4, "level_end 3 1 3 4 win"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.end);
    rec->events.clear();
    MakeEngine({{"StageId", c.stage}, {"Level", 1}, {"Attempt", 2}});
    UseRecordingService();
    GameControllerScript* gc = LoadLevel();
    // Set before the end screen, which copies the target into the count on a normal win.
    gc->_levelTarget = 10;
    gc->StartLevel();
    for (int i = 0; i < c.passed; ++i) gc->ObstaclePassed();
    if (c.win) gc->TargetHit();
    gc->ShowEndScreen();
    const std::vector<std::string> expected = {"level_start " + std::to_string(c.stage) + " 1 3",
                                               "levelN_start " + std::to_string(c.stage) + " 1",
                                               c.end,
                                               "levelN_end " + std::to_string(c.stage) + " 1"};
    // Comparing the whole list also fixes the order of the events and rules out extra ones, such
    // as a second end report.
    EXPECT_EQ(rec->events, expected);
  }
}

}  // namespace
}  // namespace rampline::game::testing
