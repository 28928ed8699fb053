/*
 * Checks the pure rules behind the levels: stage arithmetic, the remote scene order, the composed
 * preference keys, and the clamping and checking of saved values. A stage number leads to a place
 * in a cycle of twelve, from there to a scene index, and through the current order to a scene
 * name. That order is shared state, so the fixture sets it before each of its tests and clears it
 * afterwards. The SavedProgress tests use plain functions and need no fixture.
 */
#include "game/constants/Constants.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/constants/SavedProgress.h"
#include "game/constants/SceneOrderManager.h"

namespace rampline::game {
namespace {

using Keys = Constants::SaveKeys;

// Starts with an empty remote order, which leaves the scenes in their base order. Tests that need
// another order call Initialize again, which replaces this one.
class ConstantsTest : public ::testing::Test {
 protected:
  void SetUp() override { SceneOrderManager::Initialize(std::vector<int>{}); }
  void TearDown() override { SceneOrderManager::Reset(); }
};

TEST_F(ConstantsTest, StageArithmeticInBaseOrder) {
  struct Case {
    int stage;
    int inCycle;
    int baseIndex;
    bool bonus;
    int levelShown;
    const char* scene;
  };
  // Each scene covers two stages, the odd one being the bonus level. Stage 25 is 1 within the
  // cycle of twelve, has base index 1 / 2 = 0, is a bonus level, and shows level 25 / 2 + 1 = 13.
  // The shown level keeps rising across cycles while the scene starts over.
  const Case cases[] = {
      {0, 0, 0, false, 1, "Miasteczko-przyciete"},  {1, 1, 0, true, 1, "Miasteczko-przyciete"},
      {2, 2, 1, false, 2, "CityStreet-Vertical"},   {7, 7, 3, true, 4, "CyberpunkCity"},
      {11, 11, 5, true, 6, "CityStreet"},           {12, 0, 0, false, 7, "Miasteczko-przyciete"},
      {25, 1, 0, true, 13, "Miasteczko-przyciete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    EXPECT_EQ(Constants::StageInCycle(c.stage), c.inCycle);
    EXPECT_EQ(Constants::BaseSceneIndex(c.stage), c.baseIndex);
    EXPECT_EQ(Constants::IsBonusLevel(c.stage), c.bonus);
    EXPECT_EQ(Constants::LevelNumberShown(c.stage), c.levelShown);
    EXPECT_EQ(Constants::GetSceneName(c.stage), c.scene);
    // Both lookups agree only because the remote order is empty here.
    EXPECT_EQ(Constants::GetBasicOrderSceneName(c.stage), c.scene);
  }
}

TEST_F(ConstantsTest, CarVariantCyclesEveryTwelveStages) {
  struct Case {
    int stage, variants, expected;
  };
  // The variant is the number of finished cycles modulo the variant count: stage 35 with three
  // variants gives 35 / 12 = 2, and stage 36 gives 3 modulo 3 = 0. A count of zero must give 0
  // without dividing, and a negative stage gives 0 as well.
  const Case cases[] = {{0, 2, 0},  {11, 2, 0}, {12, 2, 1}, {24, 2, 0}, {12, 1, 0},
                        {36, 3, 0}, {35, 3, 2}, {12, 0, 0}, {-1, 2, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(Constants::CarVariant(c.stage, c.variants), c.expected)
        << c.stage << " with " << c.variants;
  }
}

TEST_F(ConstantsTest, RemoteSceneOrderIsFilteredAndCompleted) {
  struct Case {
    std::vector<int> remote;
    std::vector<int> order;
  };
  // Entries outside 0 to 5 are dropped first. Then each index below the largest one left that is
  // missing is appended in rising order: {7, 2, -1} becomes {2} and then {2, 0, 1}. Duplicates
  // stay, as {1, 1, 0} shows, and a list with nothing valid becomes empty, which means base order.
  const Case cases[] = {
      {{7, 2, -1}, {2, 0, 1}}, {{2, 0}, {2, 0, 1}}, {{}, {}},   {{5}, {5, 0, 1, 2, 3, 4}},
      {{1, 1}, {1, 1, 0}},     {{6, 9}, {}},        {{0}, {0}},
  };
  for (const Case& c : cases) {
    SceneOrderManager::Initialize(c.remote);
    EXPECT_EQ(SceneOrderManager::Order(), c.order);
  }
}

TEST_F(ConstantsTest, ReorderedStagesPlayTheListedScenesFirst) {
  // The list is completed to {2, 0, 1}. Scenes 3, 4 and 5 lie past its end and keep their base
  // places, and each scene still fills two stages in a row.
  SceneOrderManager::Initialize(std::vector<int>{2, 0});
  const std::vector<const char*> expected = {"OceanRCJ",
                                             "OceanRCJ",
                                             "Miasteczko-przyciete",
                                             "Miasteczko-przyciete",
                                             "CityStreet-Vertical",
                                             "CityStreet-Vertical",
                                             "CyberpunkCity",
                                             "CyberpunkCity",
                                             "OceanScene",
                                             "OceanScene",
                                             "CityStreet",
                                             "CityStreet"};
  for (int stage = 0; stage < 12; ++stage) {
    EXPECT_EQ(Constants::GetSceneName(stage), expected[static_cast<size_t>(stage)]) << stage;
    // The reordered cycle repeats after twelve stages, just like the base one.
    EXPECT_EQ(Constants::GetSceneName(stage + 12), expected[static_cast<size_t>(stage)]) << stage;
  }
  // The basic-order lookup ignores the remote list, so stage 0 still gives scene 0 while
  // SceneIndex gives 2.
  EXPECT_EQ(Constants::GetBasicOrderSceneName(0), "Miasteczko-przyciete");
  EXPECT_EQ(Constants::SceneIndex(0), 2);
}

TEST_F(ConstantsTest, CompositeKeys) {
  // The level number in a key is the scene's index in base order, not its place in the remote
  // order, so a new order doesn't move a player's cars. OceanRCJ is 2, CityStreet 5 and
  // CyberpunkCity 3.
  EXPECT_EQ(Keys::GetCurrentCarSaveKey("OceanRCJ", 1), "CurrentCarLevel2Variant1");
  EXPECT_EQ(Keys::GetCarUnlockedSaveKey("CityStreet", 0, 3), "Car3UnlockedLevel5Variant0");
  EXPECT_EQ(Keys::GetCarAbleToUnlockSaveKey("CyberpunkCity", 12, 10),
            "Car10AbleToUnlockLevel3Variant12");
  // An unknown scene name falls back to index 0 and so shares the first scene's key.
  EXPECT_EQ(Keys::GetCurrentCarSaveKey("NoSuchScene", 0), "CurrentCarLevel0Variant0");
  EXPECT_EQ(Keys::GetObstaclesOnLevelKey(12), "ObstaclesOnLevel12");
}

TEST(SavedProgress, ArithmeticStopsAtTheEndsOfInt) {
  constexpr int kMax = 2147483647;
  constexpr int kMin = -kMax - 1;
  EXPECT_EQ(SavedProgress::AddClamped(kMax, 500), kMax);
  EXPECT_EQ(SavedProgress::AddClamped(kMin, -1), kMin);
  EXPECT_EQ(SavedProgress::AddClamped(40, -50), -10);
  // Half of the largest int plus one is 1073741824. Doubled, it is one past the limit, the
  // smallest overflow there is.
  EXPECT_EQ(SavedProgress::MultiplyClamped(kMax / 2 + 1, 2), kMax);
  EXPECT_EQ(SavedProgress::MultiplyClamped(-70000, 70000), kMin);
  EXPECT_EQ(SavedProgress::MultiplyClamped(300, 3), 900);
  EXPECT_EQ(SavedProgress::ClampedFromFloat(3e10f), kMax);
  EXPECT_EQ(SavedProgress::ClampedFromFloat(-3e10f), kMin);
  // Converting NaN or an out-of-range float to int is undefined in C++, so these cases must be
  // caught before the cast. NaN gives 0, and values in range lose their fraction towards zero,
  // -7.9 giving -7.
  EXPECT_EQ(SavedProgress::ClampedFromFloat(std::nanf("")), 0);
  EXPECT_EQ(SavedProgress::ClampedFromFloat(-7.9f), -7);
}

TEST(SavedProgress, KnownKeysHaveTheTypeTheGameReads) {
  using engine::PrefType;
  // A composed key counts as known only when the whole name fits its pattern. Each number must be
  // there, so "ObstaclesOnLevel" and "Car3UnlockedLevelVariant0" have no type, and a trailing "x"
  // also makes the key unknown.
  const std::pair<const char*, std::optional<PrefType>> cases[] = {
      {"StageId", PrefType::Int},
      {"Cash", PrefType::Int},
      {"Language", PrefType::String},
      {"ExitTime", PrefType::String},
      {"LastInterstitialTime", PrefType::String},
      {"ObstaclesOnLevel12", PrefType::Int},
      {"Stage0Car1", PrefType::Int},
      {"CurrentCarLevel2Variant1", PrefType::Int},
      {"Car3UnlockedLevel5Variant0", PrefType::Int},
      {"Car10AbleToUnlockLevel3Variant12", PrefType::Int},
      {"CarUnlockedDisabledstage_4_2", PrefType::Int},
      {"ObstaclesOnLevel", std::nullopt},
      {"Car3UnlockedLevelVariant0", std::nullopt},
      {"CurrentCarLevel2Variant1x", std::nullopt},
      {"Volume", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [key, type] : cases) EXPECT_EQ(SavedProgress::KnownKeyType(key), type) << key;
}

// What `prefs set` refuses for a key the game knows; keys it does not know take anything.
TEST(SavedProgress, ValuesOutsideAKnownKeysRangeOrSetAreRefused) {
  const std::vector<std::string> languages = {"English", "German"};
  // Attempt ends one below the largest int, which leaves room for the increment when a level
  // starts. Language matches without regard to case, and ExitTime is stored as text but must hold
  // a number that isn't negative.
  const std::pair<const char*, const char*> accepted[] = {
      {"Haptics", "0"},
      {"Sound", "1"},
      {"TiresLevel", "1000000"},
      {"Attempt", "2147483646"},
      {"Cash", "2147483647"},
      {"StageId", "0"},
      {"Car3UnlockedLevel5Variant0", "1"},
      {"CurrentCarLevel2Variant1", "3"},
      {"ExitTime", "0"},
      {"ExitTime", "1800000000"},
      {"Language", "german"},
      {"Language", ""},
      {"Volume", "-7"},
  };
  // Several rows lie just past an accepted value: 1000001 against 1000000 for a tires level, 4
  // against 3 for the current car, and 2147483647 against 2147483646 for Attempt.
  const std::pair<const char*, const char*> refused[] = {
      {"Haptics", "5"},
      {"Sound", "-1"},
      {"TiresLevel", "-10"},
      {"ShownTiresLevel", "1000001"},
      {"Attempt", "2147483647"},
      {"Cash", "-1"},
      {"StageId", "-3"},
      {"Version", "2"},
      {"CarUnlockedDisabledstage_4_2", "2"},
      {"CurrentCarLevel2Variant1", "4"},
      {"ExitTime", "-1"},
      {"ExitTime", "-9223372036854775800"},
      {"ExitTime", "soon"},
      {"Language", "Klingon"},
  };
  for (const auto& [key, value] : accepted) {
    // An empty result means the value is accepted. A refusal gives its reason as text, which must
    // quote the key.
    EXPECT_EQ(SavedProgress::RefusedValue(key, value, languages), "") << key << " " << value;
  }
  for (const auto& [key, value] : refused) {
    const std::string why = SavedProgress::RefusedValue(key, value, languages);
    EXPECT_NE(why.find(std::string("\"") + key + "\""), std::string::npos) << key << " " << value;
  }
  // Without the content's list of languages, no language is refused.
  EXPECT_EQ(SavedProgress::RefusedValue("Language", "Klingon", {}), "");
}

}  // namespace
}  // namespace rampline::game
