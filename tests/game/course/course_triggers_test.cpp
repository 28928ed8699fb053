// Coins, obstacle triggers, the end target and the ramp-missed trigger report to
// the level once per attempt, and only for the car's own colliders.
#include <gtest/gtest.h>

#include "course_fixture.h"
#include "game/course/CoinScript.h"
#include "game/course/EndTarget.h"
#include "game/course/ObstacleScript.h"
#include "game/course/RampMissed.h"

namespace rampline::game::testing {
namespace {

using Json = nlohmann::json;

Json Controller() {
  return {{"name", "GameController"},
          {"id", "gc"},
          {"tag", "GameController"},
          {"components", Json::array({{{"type", "GameControllerScript"}}})}};
}

Json Object(const std::string& name, Json component) {
  return {{"name", name}, {"components", Json::array({std::move(component)})}};
}

class CourseTriggers : public CourseFixture {
 protected:
  GameControllerScript* gc() { return engine->FindObjectOfType<GameControllerScript>(); }
};

TEST_F(CourseTriggers, CoinCountsOnceForTwoPlayerCollidersAndIgnoresOthers) {
  MakeEngine();
  LoadObjects({Controller(), Object("Coin", {{"type", "CoinScript"}, {"gc", "gc"}}),
               Object("Other", {{"type", "CoinScript"}, {"gc", "gc"}})});
  Frame();
  auto* coin = engine->FindObject("Coin")->GetComponent<CoinScript>();
  auto* other = engine->FindObject("Other")->GetComponent<CoinScript>();
  // Body and cabin of the car enter in the same physics step.
  coin->OnTriggerEnter(Touch("Player"));
  coin->OnTriggerEnter(Touch("Player"));
  other->OnTriggerEnter(Touch("ScoreBox"));
  other->OnTriggerEnter(Touch("Untagged"));
  EXPECT_EQ(gc()->_coinsCollected, 1);
  Frame();
  EXPECT_EQ(engine->FindObject("Coin"), nullptr);
  EXPECT_NE(engine->FindObject("Other"), nullptr);
}

TEST_F(CourseTriggers, ObstacleCountsOncePerAttemptForTheScoreBoxOnly) {
  MakeEngine();
  LoadObjects({Controller(), Object("Trigger", {{"type", "ObstacleScript"}, {"gcScript", "gc"}})});
  Frame();
  auto* obstacle = engine->FindObject("Trigger")->GetComponent<ObstacleScript>();
  obstacle->OnTriggerEnter(Touch("Player"));
  EXPECT_EQ(gc()->_obstaclesPassed, 0);
  obstacle->OnTriggerEnter(Touch("ScoreBox"));
  obstacle->OnTriggerEnter(Touch("ScoreBox"));
  EXPECT_EQ(gc()->_obstaclesPassed, 1);
  EXPECT_TRUE(obstacle->passed);
}

TEST_F(CourseTriggers, EndTargetWinsOnceAndAVerticalTargetGoes) {
  for (bool vertical : {false, true}) {
    MakeEngine();
    LoadObjects(
        {Controller(),
         Object("Target", {{"type", "EndTarget"}, {"gcScript", "gc"}, {"isVertical", vertical}})});
    Frame();
    auto* target = engine->FindObject("Target")->GetComponent<EndTarget>();
    target->OnTriggerEnter(Touch("ScoreBox"));
    EXPECT_FALSE(gc()->_levelUp);
    target->OnTriggerEnter(Touch("Player"));
    target->OnTriggerEnter(Touch("Player"));
    EXPECT_TRUE(gc()->_levelUp);
    Frame();
    EXPECT_EQ(engine->FindObject("Target") == nullptr, vertical);
  }
}

// The car falls off the start ramp: the end screen shows at once, and only once,
// whichever of its colliders touch the trigger. A car reached on the way keeps its
// screen, which comes first: the marker is already broken for this stage, so going
// straight to the end screen would lose the car the player just won.
TEST_F(CourseTriggers, RampMissedShowsTheEndScreenOnceAfterAPendingNewCar) {
  for (bool newCar : {false, true}) {
    MakeEngine();
    LoadObjects({Controller(), Object("Missed", {{"type", "RampMissed"}})});
    Frame();
    GameControllerScript* level = gc();
    level->StartLevel();
    Frame();
    if (newCar) level->CarUnlockHit(2, false, true);
    auto* missed = engine->FindObject("Missed")->GetComponent<RampMissed>();
    ASSERT_EQ(missed->gameController.get(), level);
    missed->OnTriggerEnter(Touch("Untagged"));
    EXPECT_FALSE(level->_endScreen);
    missed->OnTriggerEnter(Touch("Player"));
    missed->OnTriggerEnter(Touch("Player"));
    Frame();
    missed->OnTriggerEnter(Touch("Player"));
    if (newCar) {
      EXPECT_FALSE(level->_endScreen);
      EXPECT_EQ(level->Phase(), "newCarScreen");
      EXPECT_EQ(EventCount("level_end"), 0);
      level->GiveNewCar(app::VideoResult::Finished);  // claimed on that screen
      const std::string scene = Constants::GetSceneName(level->StageId());
      EXPECT_EQ(engine->prefs().GetInt(Constants::SaveKeys::GetCarUnlockedSaveKey(scene, 0, 2)), 1);
      missed->OnTriggerEnter(Touch("Player"));
    }
    EXPECT_TRUE(level->_endScreen);
    EXPECT_EQ(EventCount("level_end"), 1) << "new car " << newCar;
  }
}

}  // namespace
}  // namespace rampline::game::testing
