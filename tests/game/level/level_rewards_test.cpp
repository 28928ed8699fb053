/*
 * Checks what a loaded level pays, grants and shows on the strength of its saved store. A test
 * writes the starting values with MakeEngine, calls LoadLevel to get the GameControllerScript,
 * drives its methods directly and then reads back the store, the scene objects or the recorded
 * pulses. The order matters, because the offline bonus, the stage and the weather are taken from
 * the store while the level loads. Tables of saved values build a new engine for each row, so no
 * row starts from what another one left behind.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/course/LightPresetSwapper.h"
#include "level_test_support.h"

namespace rampline::game::testing {
namespace {

class LevelRewardsTest : public LevelTest {};

// Upgrade prices: 225 × level + 300; PowerLevel 12 makes the highest 3000.
TEST_F(LevelRewardsTest, OfflineEarningsAroundTheTenMinuteAndFourHourMarks) {
  struct Case {
    int64_t away;
    int offered;
  };
  // The reward is the highest price times the seconds away over 14400, cut to a whole number: 601
  // s gives 3000 x 601 / 14400 = 125.2, so 125, and 14399 s gives 2999. Exactly 600 s still pays
  // nothing, more than 14400 s pays no more than 3000, and an exit time 50 s in the future counts
  // as no absence.
  const Case cases[] = {{600, 0},      {601, 125},     {7200, 1500}, {14399, 2999},
                        {14400, 3000}, {100000, 3000}, {-50, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.away);
    // TiresLevel 3 costs only 225 x 3 + 300 = 975, so the reward has to come from the dearer power
    // upgrade. The 7 already in Cash shows that collecting adds to the balance instead of
    // replacing it.
    MakeEngine({{"PowerLevel", 12}, {"TiresLevel", 3}, {"Cash", 7}},
               {{"ExitTime", std::to_string(kNow - c.away)}});
    GameControllerScript* gc = LoadLevel();
    // Loading uses the exit time up, so a second load cannot pay for the same absence.
    EXPECT_FALSE(engine->prefs().HasKey("ExitTime"));
    EXPECT_EQ(gc->_offlineBonus, c.offered);
    EXPECT_EQ(Find("Canvas/Offline")->activeSelf(), c.offered > 0);
    if (c.offered > 0) {
      gc->GiveOfflineEarnings(false);
      EXPECT_EQ(engine->prefs().GetInt("Cash"), 7 + c.offered);
      EXPECT_FALSE(Find("Canvas/Offline")->activeSelf());
    }
  }
}

TEST_F(LevelRewardsTest, OfflineVideoDoublesOnlyWhenFinished) {
  for (auto [result, cash] :
       {std::pair{app::VideoResult::Finished, 6000}, std::pair{app::VideoResult::Failed, 0}}) {
    // 20000 s is past the four-hour mark, so the bonus is the full 3000: a finished video pays 2 x
    // 3000 and a failed one leaves Cash at 0.
    MakeEngine({{"PowerLevel", 12}}, {{"ExitTime", std::to_string(kNow - 20000)}});
    GameControllerScript* gc = LoadLevel();
    gc->GiveOfflineEarningsVideoReward(result);
    EXPECT_EQ(engine->prefs().GetInt("Cash"), cash);
  }
}

// Saved numbers never wrap: cash at the top of int stays there whatever is paid, and a stored
// stage below the first plays as the first, with a warning, and moves on to the second.
TEST_F(LevelRewardsTest, CashAndStageStayInsideTheirRange) {
  std::vector<std::string> warnings;
  const int token = engine::EngineLog::Subscribe([&warnings](const engine::LogEntry& e) {
    if (e.level == engine::LogLevel::Warning) warnings.push_back(e.message);
  });
  MakeEngine({{"Cash", 2147483647}, {"StageId", -3}, {"PowerLevel", 12}},
             {{"ExitTime", std::to_string(kNow - 20000)}});
  GameControllerScript* gc = LoadLevel();
  ASSERT_NE(gc, nullptr);
  EXPECT_EQ(gc->StageId(), 0);
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string& line) {
    return line.find("\"StageId\" -3") != std::string::npos;
  }));
  // The bonus waiting here would carry Cash past 2147483647, so the sum has to stop there. The 500
  // paid below through CheckForWindowsBeforeEnd tries the same limit on the end-of-level route.
  gc->GiveOfflineEarnings(true);
  EXPECT_EQ(engine->prefs().GetInt("Cash"), 2147483647);
  // The step counts from the corrected stage, 0 + 1 = 1; counting from the stored -3 would give
  // -2.
  gc->NextStage(false);
  EXPECT_EQ(engine->prefs().GetInt("StageId"), 1);
  gc->_totalReward = 500;
  gc->CheckForWindowsBeforeEnd();
  EXPECT_EQ(engine->prefs().GetInt("Cash"), 2147483647);
  engine::EngineLog::Unsubscribe(token);
}

TEST_F(LevelRewardsTest, MalformedExitTimeIsRemovedAndPaysNothing) {
  // Before 1970, or near the bottom of int64 where the time away would overflow, is no time
  // the game wrote: it must not pay the full reward.
  for (const char* bad :
       {"yesterday", "12abc", "", "99999999999999999999999", "-1", "-9223372036854775800"}) {
    // "12abc" would pass if only its leading digits were read. The long row of nines does not fit
    // in int64 at all, while -9223372036854775800 does fit and overflows only when it is
    // subtracted from the current time.
    SCOPED_TRACE(bad);
    MakeEngine({{"PowerLevel", 12}}, {{"ExitTime", bad}});
    GameControllerScript* gc = LoadLevel();
    ASSERT_NE(gc, nullptr);
    EXPECT_FALSE(engine->prefs().HasKey("ExitTime"));
    EXPECT_EQ(gc->_offlineBonus, 0);
    EXPECT_TRUE(errors.empty());
  }
}

TEST_F(LevelRewardsTest, ReplayWeatherNeverRepeatsWhileSkyMaterialsExist) {
  for (size_t skies : {size_t{0}, size_t{1}, size_t{4}}) {
    controller["skyboxMaterials"] = Json::array();
    for (size_t i = 0; i < skies; ++i)
      controller["skyboxMaterials"].push_back("sky/" + std::to_string(i));
    MakeEngine({}, {}, 11 + skies);
    GameControllerScript* gc = LoadLevel();
    std::set<int> seen;
    // RandomizeWeather leaves its result in WeatherConditions, so each draw is compared with the
    // one before it. With one sky the values must alternate between 0 and 1; with none, 0 is the
    // only choice and has to repeat.
    for (int draw = 0; draw < 200; ++draw) {
      const int before = engine->prefs().GetInt("WeatherConditions", 0);
      gc->RandomizeWeather();
      const int after = engine->prefs().GetInt("WeatherConditions", 0);
      ASSERT_GE(after, 0);
      ASSERT_LE(after, static_cast<int>(skies));
      if (skies > 0) {
        ASSERT_NE(after, before) << "draw " << draw;
      }
      seen.insert(after);
    }
    // N skies make N + 1 presets, because preset 0 uses no sky material. Four skies must therefore
    // show all of 0 to 4 within the 200 draws.
    EXPECT_EQ(seen.size(), skies == 0 ? 1u : skies + 1) << skies;
  }
}

TEST_F(LevelRewardsTest, StoredWeatherSetsSunSkyAndEffects) {
  struct Case {
    int preset;
    const char* sky;
    bool fog, rain;
  };
  // Preset 9 lies past the last one, 4, and must act like preset 0: no sky, no effects, and the
  // sun on preset 0.
  const Case cases[] = {{0, "", false, false},
                        {1, "sky/sunset", false, false},
                        {3, "sky/rain", false, true},
                        {4, "sky/fog", true, false},
                        {9, "", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.preset);
    MakeEngine({{"WeatherConditions", c.preset}});
    GameControllerScript* gc = LoadLevel();
    EXPECT_EQ(gc->_activeSkybox, c.sky);
    EXPECT_EQ(Find("Fog")->activeSelf(), c.fog);
    engine::SceneObject* rain = engine->FindObject("Rain", true);
    EXPECT_EQ(rain->activeSelf(), c.rain);
    EXPECT_EQ(rain->parent() != nullptr, c.rain);  // follows the camera
    if (c.rain) {
      EXPECT_FLOAT_EQ(rain->transform().position().y, 10.f);
    }
    auto* sun = Find("Sun")->GetComponent<LightPresetSwapper>();
    EXPECT_EQ(sun->appliedPreset(), c.preset <= 4 ? c.preset : 0);
  }
}

TEST_F(LevelRewardsTest, HapticThrottleAllowsOnePulsePerSeventyFiveMilliseconds) {
  MakeEngine();
  LoadLevel();
  // Seconds since the previous request, and whether this one may pulse.
  struct Step {
    double after;
    bool allowed;
  };
  // The wait is measured from the last allowed pulse, not from the last request. After the first
  // pulse the requests fall at 50, 74 and 84 ms, so only the third passes, although it comes just
  // 10 ms after a refused one.
  const Step steps[] = {{0.0, true},   {0.050, false}, {0.024, false}, {0.010, true},
                        {0.080, true}, {0.070, false}, {0.0, false},   {0.2, true}};
  for (size_t i = 0; i < std::size(steps); ++i) {
    mono->Advance(steps[i].after);
    EXPECT_EQ(GameControllerScript::CheckAndroidVibrationTimeout(), steps[i].allowed)
        << "step " << i;
  }
}

TEST_F(LevelRewardsTest, PulsesNeedHapticsOnAndTheThrottle) {
  MakeEngine({{"Haptics", 0}});
  GameControllerScript* gc = LoadLevel();
  // With haptics off the coin still counts but the throttle must not start: the next coin comes at
  // the same clock time and has to pulse.
  gc->CoinCollected();
  EXPECT_EQ(rec->light, 0);
  engine->prefs().SetInt("Haptics", 1);
  gc->CoinCollected();  // the first request of the run always pulses
  mono->Advance(0.05);
  gc->CoinCollected();
  // Coins and impacts share one throttle, so this impact is refused 50 ms after the coin's pulse;
  // the next one, at 150 ms, passes.
  GameControllerScript::RigidImpactPulse();
  mono->Advance(0.1);
  GameControllerScript::RigidImpactPulse();
  EXPECT_EQ(rec->light, 1);
  EXPECT_EQ(rec->rigid, 1);
  EXPECT_EQ(gc->_coinsCollected, 3);
}

// Scene 0 wins at 12 upgrades; "PowerLevel" and "TiresLevel" as given.
TEST_F(LevelRewardsTest, CarUnlockGrants) {
  enum Action { Claim, Decline, Skip };
  struct Case {
    const char* name;
    bool lastUnlock;
    Action action;
    int power, tires;
    int secretPower, secretTires;
    bool owned;
  };
  // On the last unlock the secret levels are replaced by 12 - bought level - 1 when the car is
  // claimed or its video fails, and by 12 - bought level + 1 when it is skipped, never below 0.
  // Power 5 gives 6 or 8; power 14 gives 0. Before the last unlock, a claim leaves them alone and
  // a refusal adds the car's number, 2.
  const Case cases[] = {
      {"last, claimed", true, Claim, 5, 3, 6, 8, true},
      {"last, video failed", true, Decline, 5, 3, 6, 8, false},
      {"last, skipped", true, Skip, 5, 3, 8, 10, false},
      {"last, claimed, high levels", true, Claim, 14, 12, 0, 0, true},
      {"last, skipped, high levels", true, Skip, 14, 13, 0, 0, false},
      {"not last, claimed", false, Claim, 5, 3, 1, 1, true},
      {"not last, declined", false, Decline, 5, 3, 1 + 2, 1 + 2, false},
      {"not last, skipped", false, Skip, 5, 3, 1 + 2, 1 + 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The secret levels start at 1 so that replacing and adding give different results: 6 against
    // 1 + 6 on the last unlock, 1 + 2 against 2 before it.
    MakeEngine({{"PowerLevel", c.power},
                {"TiresLevel", c.tires},
                {"SecretPowerLevel", 1},
                {"SecretTiresLevel", 1},
                {"ShownPowerLevel", 4}});
    GameControllerScript* gc = LoadLevel();
    gc->CarUnlockHit(1, false, !c.lastUnlock);              // an earlier marker...
    EXPECT_TRUE(gc->CarUnlockHit(2, false, c.lastUnlock));  // ...the last one decides
    switch (c.action) {
      case Claim:
        gc->GiveNewCar(app::VideoResult::Finished);
        break;
      case Decline:
        gc->GiveNewCar(app::VideoResult::Failed);
        break;
      case Skip:
        gc->AddFreeUpgrades();
        gc->ShowEndScreen();
        break;
    }
    auto& prefs = engine->prefs();
    EXPECT_EQ(prefs.GetInt("SecretPowerLevel"), c.secretPower);
    EXPECT_EQ(prefs.GetInt("SecretTiresLevel"), c.secretTires);
    EXPECT_EQ(prefs.GetInt("Car2UnlockedLevel0Variant0"), c.owned ? 1 : 0);
    EXPECT_EQ(prefs.GetInt("CurrentCarLevel0Variant0"), c.owned ? 2 : 0);
    // Claiming the car also raises the shown power level by one, from 4 to 5.
    EXPECT_EQ(prefs.GetInt("ShownPowerLevel"), c.owned ? 5 : 4);
    EXPECT_TRUE(gc->_endScreen);
  }
}

}  // namespace
}  // namespace rampline::game::testing
