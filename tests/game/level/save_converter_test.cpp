/*
 * Checks how InitObject::SaveConverter turns a first-format store into the present key layout.
 * Each test fills a memory store with old keys, runs the converter on it and reads the new keys
 * back. Upgrade levels are folded into shown levels, and each car choice becomes a current car
 * plus its unlocked and reachable marks. SceneOrderManager is shared state, so the test that
 * changes the order must reset it before the next one runs.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/PreferenceStore.h"
#include "game/boot/InitObject.h"
#include "game/constants/SceneOrderManager.h"

namespace rampline::game {
namespace {

// Copies the whole store, so comparing two snapshots also reveals keys that were added or removed,
// not just changed values.
std::map<std::string, std::string> Snapshot(const engine::PreferenceStore& prefs) {
  std::map<std::string, std::string> out;
  for (const auto& e : prefs.Entries()) out[e.key] = e.value;
  return out;
}

TEST(SaveConverterTest, FoldsFirstFormatLevelsAndCarChoices) {
  auto prefs = engine::MakeMemoryPreferenceStore();
  prefs->SetInt("CashBonusLevel", 3);
  prefs->SetInt("PowerLevel", 4);
  prefs->SetInt("FakePowerLevel", 2);
  prefs->SetInt("TiresLevel", 1);
  prefs->SetInt("FakeTiresLevel", 5);
  prefs->SetInt("Stage0Car1", 2);      // base scene 0, variant 1
  prefs->SetInt("CyberpunkCity0", 1);  // base scene 3, variant 0
  prefs->SetInt("Stage2Car0", 3);      // base scene 5, variant 0
  InitObject::SaveConverter(*prefs);

  EXPECT_EQ(prefs->GetInt("Version"), 1);
  EXPECT_EQ(prefs->GetInt("ShownCashBonusLevel"), 3);
  // A shown level is the bought level plus its fake one: 4 + 2 here and 1 + 5 for the tires. The
  // cash bonus has no fake part set and stays 3.
  EXPECT_EQ(prefs->GetInt("ShownPowerLevel"), 6);
  EXPECT_EQ(prefs->GetInt("ShownTiresLevel"), 6);
  struct Car {
    int scene, variant, car;
  };
  // Rows with car 0 had no old key: the converter must still write a choice for them and mark car
  // 0 as owned.
  const Car cars[] = {{0, 0, 0}, {0, 1, 2}, {1, 0, 0}, {1, 1, 0}, {3, 0, 1}, {5, 0, 3}, {5, 1, 0}};
  for (const Car& c : cars) {
    const std::string i = std::to_string(c.scene), v = std::to_string(c.variant),
                      id = std::to_string(c.car);
    // The default of -1 tells a stored 0 apart from a key that was never written.
    EXPECT_EQ(prefs->GetInt("CurrentCarLevel" + i + "Variant" + v, -1), c.car) << i << "/" << v;
    EXPECT_EQ(prefs->GetInt("Car" + id + "UnlockedLevel" + i + "Variant" + v), 1) << i << "/" << v;
    EXPECT_EQ(prefs->GetInt("Car" + id + "AbleToUnlockLevel" + i + "Variant" + v), 1)
        << i << "/" << v;
  }
  // The converter saves the store itself; the caller has nothing left to write.
  EXPECT_FALSE(prefs->HasUnsavedChanges());
}

// The first format keyed car choices by base scene: a remote scene order in force must not
// move them to the scenes that order plays first.
TEST(SaveConverterTest, CarChoicesKeepTheirBaseSceneUnderARemoteOrder) {
  SceneOrderManager::Initialize({2, 0});  // stages 0-1 play scene 2, 2-3 scene 0, 4-5 scene 1
  auto prefs = engine::MakeMemoryPreferenceStore();
  prefs->SetInt("Stage0Car0", 2);  // base scene 0
  prefs->SetInt("OceanRCJ0", 1);   // base scene 2
  InitObject::SaveConverter(*prefs);
  SceneOrderManager::Reset();
  // Had the remote order been applied, the 2 from Stage0Car0 would have landed on scene 2, which
  // stages 0-1 play under that order.
  EXPECT_EQ(prefs->GetInt("CurrentCarLevel0Variant0", -1), 2);
  EXPECT_EQ(prefs->GetInt("Car2UnlockedLevel0Variant0"), 1);
  EXPECT_EQ(prefs->GetInt("CurrentCarLevel2Variant0", -1), 1);
  EXPECT_EQ(prefs->GetInt("Car1AbleToUnlockLevel2Variant0"), 1);
  EXPECT_EQ(prefs->GetInt("CurrentCarLevel1Variant0", -1), 0);
}

// Sums of first-format levels stop at the top of the level range instead of wrapping.
TEST(SaveConverterTest, ShownLevelSumsStayInRange) {
  auto prefs = engine::MakeMemoryPreferenceStore();
  prefs->SetInt("PowerLevel", 2147483647);
  prefs->SetInt("FakePowerLevel", 2147483647);
  prefs->SetInt("TiresLevel", 7);
  // A negative part counts as 0 before the sum: 7 + 0 = 7, not 7 - 20 = -13.
  prefs->SetInt("FakeTiresLevel", -20);
  InitObject::SaveConverter(*prefs);
  EXPECT_EQ(prefs->GetInt("ShownPowerLevel"), 1'000'000);
  EXPECT_EQ(prefs->GetInt("ShownTiresLevel"), 7);
}

TEST(SaveConverterTest, RunsOnlyOnce) {
  auto prefs = engine::MakeMemoryPreferenceStore();
  prefs->SetInt("PowerLevel", 4);
  InitObject::SaveConverter(*prefs);
  // Both keys are ones a first conversion would act on, so a second pass that did any work would
  // change the shown level or a car choice.
  prefs->SetInt("PowerLevel", 9);
  prefs->SetInt("Stage1Car0", 2);
  // Taken after the edits, so that any difference comes from the second conversion alone.
  const auto before = Snapshot(*prefs);
  InitObject::SaveConverter(*prefs);
  EXPECT_EQ(Snapshot(*prefs), before);
  EXPECT_EQ(prefs->GetInt("ShownPowerLevel"), 4);
}

}  // namespace
}  // namespace rampline::game
