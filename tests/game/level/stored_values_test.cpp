// What the level makes of a store edited by hand, and rewards that are paid once.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "game/cars/UpgradeLevels.h"
#include "game/constants/SavedProgress.h"
#include "level_test_support.h"

namespace rampline::game::testing {
namespace {

class StoredValuesTest : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    warningToken = engine::EngineLog::Subscribe([this](const engine::LogEntry& e) {
      if (e.level == engine::LogLevel::Warning) warnings.push_back(e.message);
    });
  }
  void TearDown() override {
    engine::EngineLog::Unsubscribe(warningToken);
    LevelTest::TearDown();
  }
  // Warning lines that name `key` in quotes.
  size_t WarningsAbout(const std::string& key) const {
    return std::count_if(warnings.begin(), warnings.end(), [&](const std::string& line) {
      return line.find('"' + key + '"') != std::string::npos;
    });
  }
  std::vector<std::string> warnings;
  int warningToken = 0;
};

// Each value comes from the hand-edited store, is used by the level, and ends as the nearest
// valid value with one warning line.
TEST_F(StoredValuesTest, OutOfRangeValuesReadAsTheNearestValidOneWithOneWarning) {
  // Collecting 1000 with a negative cash bonus level pays 1000, not 1000 - 0.2 x 5 x 1000.
  {
    MakeEngine({{"CashBonusLevel", -5}, {"Cash", 0}});
    GameControllerScript* gc = LoadLevel();
    gc->_score = 100.f;
    gc->CarTouchedDown();
    gc->ShowEndScreen();
    gc->CheckForWindowsBeforeEnd();
    EXPECT_EQ(engine->prefs().GetInt("Cash"), 1000);
    EXPECT_EQ(WarningsAbout("CashBonusLevel"), 1u);
  }
  // A negative power level never drives the car backwards: the engine level is the free one.
  {
    warnings.clear();
    MakeEngine({{"PowerLevel", -40}, {"SecretPowerLevel", 3}});
    EXPECT_EQ(CurrentEngineLevel(engine->prefs()), 3);
    EXPECT_EQ(CurrentEngineLevel(engine->prefs()), 3);
    EXPECT_EQ(WarningsAbout("PowerLevel"), 1u);
  }
  // The attempt counter stops below the top of int instead of wrapping to its bottom.
  {
    warnings.clear();
    MakeEngine({{"Attempt", INT_MAX}});
    UseRecordingService();
    GameControllerScript* gc = LoadLevel();
    gc->StartLevel();
    EXPECT_EQ(engine->prefs().GetInt("Attempt"), INT_MAX - 1);
    EXPECT_EQ(rec->events.at(0), "level_start 0 0 2147483646");
    EXPECT_EQ(WarningsAbout("Attempt"), 1u);
  }
  // A haptics switch of 5 is on.
  {
    warnings.clear();
    MakeEngine({{"Haptics", 5}});
    const int before = rec->light;
    mono->Advance(1.0);  // past the throttle of any earlier pulse
    GameControllerScript::LightImpactPulse();
    EXPECT_EQ(rec->light, before + 1);
    EXPECT_EQ(engine->prefs().GetInt("Haptics"), 1);
    EXPECT_EQ(WarningsAbout("Haptics"), 1u);
  }
}

// Free levels are UpgradesToWin - bought level + offset worked out in 64 bits; the free levels
// a car adds stop at the top of the level range.
TEST_F(StoredValuesTest, FreeUpgradeSumsStayInRange) {
  MakeEngine({{"StageId", 0}, {"SecretPowerLevel", 999'999}, {"SecretTiresLevel", 5}});
  GameControllerScript* gc = LoadLevel();
  gc->CarUnlockHit(3, false, false);
  gc->AddFreeUpgrades();
  EXPECT_EQ(engine->prefs().GetInt("SecretPowerLevel"), SavedProgress::kMaxUpgradeLevel);
  EXPECT_EQ(engine->prefs().GetInt("SecretTiresLevel"), 8);
  // The last unlock lifts a bought level held at -INT_MAX (read as 0) to UpgradesToWin + 1.
  MakeEngine({{"StageId", 0}, {"PowerLevel", -INT_MAX}});
  gc = LoadLevel();
  gc->CarUnlockHit(2, false, true);
  gc->AddFreeUpgrades();
  EXPECT_EQ(engine->prefs().GetInt("SecretPowerLevel"),
            Constants::GameValues::UpgradesToWin[Constants::SceneIndex(0)] + 1);
}

// A collect and then a finished video must not both pay the offline reward.
TEST_F(StoredValuesTest, OfflineRewardIsPaidOnce) {
  // PowerLevel 12: the highest price 3000 is the whole reward after four hours away.
  MakeEngine({{"PowerLevel", 12}, {"Cash", 0}}, {{"ExitTime", std::to_string(kNow - 20000)}});
  GameControllerScript* gc = LoadLevel();
  ASSERT_EQ(gc->_offlineBonus, 3000);
  gc->GiveOfflineEarnings(false);
  gc->GiveOfflineEarningsVideoReward(app::VideoResult::Finished);
  EXPECT_EQ(engine->prefs().GetInt("Cash"), 3000);
}

// A scene that cannot be loaded leaves the level able to end again once it can.
TEST_F(StoredValuesTest, FailedSceneLoadLeavesTheRequestOpen) {
  MakeEngine({{"StageId", 0}});
  GameControllerScript* gc = LoadLevel();
  const std::filesystem::path scene =
      root / "scenes" / (Constants::GetSceneName(0) + std::string(".json"));
  // A missing file fails at once; a broken one when the frame swaps scenes.
  std::filesystem::remove(scene);
  gc->EndLevel();
  EXPECT_FALSE(gc->nextSceneRequested());
  std::ofstream(scene) << "{ not json";
  gc->EndLevel();
  EXPECT_TRUE(gc->nextSceneRequested());
  Frame();
  ASSERT_EQ(engine->FindObjectOfType<GameControllerScript>(), gc);
  EXPECT_FALSE(gc->nextSceneRequested());
  EXPECT_EQ(errors.size(), 2u);
  WriteScenes();
  gc->EndLevel();
  EXPECT_TRUE(gc->nextSceneRequested());
  EXPECT_EQ(gc->Phase(), "leaving");
}

}  // namespace
}  // namespace rampline::game::testing
