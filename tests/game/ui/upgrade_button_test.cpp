// The main menu's upgrade buttons: price, bars and flash, the buy path with cash or
// a video, and the event and haptic pulse of a press.
#include "game/ui/UpdateButtonScript.h"
#include "ui_test_support.h"

namespace rampline::game::uitest {
namespace {

using app::AdVariant;
using app::VideoResult;

UpdateButtonScript* Tires(UIController* ui) { return ui->UpgradeButtonScripts().at(0); }

// The bottom bar shows from the first launch on.
class UpgradeTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    script->remote["FIRST_LAUNCH_UPGRADE_BUTTONS"] = "TRUE";
  }
};

TEST_F(UpgradeTest, PriceGrowsByTheStoredPriceLevel) {
  const std::pair<int, int> cases[] = {{0, 300}, {1, 525}, {2, 750}, {10, 2550}};
  for (const auto& [level, price] : cases) {
    MakeEngine({{"TiresLevel", level}, {"Cash", 100000}});
    LoadUi();
    EXPECT_EQ(Tires(ui)->CalculatePrice(), price) << level;
    EXPECT_EQ(TextOf("Menu/BottomBar/Tires/BasicButton/PriceLabel"),
              std::to_string(price) + "<sprite index=0>");
  }
}

// A store edited by hand: levels outside 0..1,000,000 are read as the nearest end, so no
// price turns negative or wraps, a purchase always costs cash, and the counter shows the held
// level. Each bad key is one warning line however often it is read.
TEST_F(UpgradeTest, StoredLevelsOutsideTheirRangeReadAsTheNearestValidOne) {
  struct Case {
    int stored;
    int price;  // 225 x held level + 300, worked out by hand
    const char* counter;
    int levelAfterBuy;
  };
  const Case cases[] = {
      {-10, 300, "1", 1},
      {10'000'000, 225'000'300, "1000001", 1'000'000},
      {2147483647, 225'000'300, "1000001", 1'000'000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    std::vector<std::string> warnings;
    const int token = engine::EngineLog::Subscribe([&warnings](const engine::LogEntry& e) {
      if (e.level == engine::LogLevel::Warning &&
          e.message.find("\"TiresLevel\"") != std::string::npos) {
        warnings.push_back(e.message);
      }
    });
    MakeEngine({{"TiresLevel", c.stored}, {"ShownTiresLevel", c.stored}, {"Cash", 2147483647}});
    LoadUi();
    EXPECT_EQ(Tires(ui)->CalculatePrice(), c.price);
    EXPECT_EQ(TextOf("Menu/BottomBar/Tires/Badge/Counter"), c.counter);
    ASSERT_TRUE(Press("Menu/BottomBar/Tires"));
    EXPECT_EQ(Int("Cash"), 2147483647 - c.price);
    EXPECT_EQ(Int("TiresLevel"), c.levelAfterBuy);
    engine::EngineLog::Unsubscribe(token);
    EXPECT_EQ(warnings.size(), 1u);
  }
}

TEST_F(UpgradeTest, BarsCounterAndFlashAcrossAFullRow) {
  // Five bars: displayed levels 0..5 light 0..5 bars, 6 lights none (and flashes right
  // after a purchase), 7 lights one again.
  MakeEngine({{"Cash", 1000000}});
  LoadUi();
  UpdateButtonScript* button = Tires(ui);
  ASSERT_EQ(button->UpgradeBars.size(), 5u);
  auto lit = [&] {
    int n = 0;
    for (const auto& bar : button->UpgradeBars) n += bar->activeSelf() ? 1 : 0;
    return n;
  };
  const int expectedLit[] = {0, 1, 2, 3, 4, 5, 0, 1, 2};
  for (int shown = 0; shown < 9; ++shown) {
    SCOPED_TRACE(shown);
    EXPECT_EQ(Int("ShownTiresLevel"), shown);
    EXPECT_EQ(lit(), expectedLit[shown]);
    EXPECT_EQ(TextOf("Menu/BottomBar/Tires/Badge/Counter"), std::to_string(shown + 1));
    const bool flashing = button->ShineTime > 0.f;
    EXPECT_EQ(flashing, shown == 6);
    if (shown == 6) {
      // Unscaled time, so the flash runs in the frozen menu; each frame shows the
      // time left before that frame's step.
      const float expected[] = {1.f, 2.f / 3.f, 1.f / 3.f, 0.f, 0.f};
      for (float alpha : expected) {
        Frame(0.1);
        EXPECT_NEAR(button->ShineOverlay->color.a, alpha, 1e-4f);
      }
    }
    ASSERT_TRUE(Press("Menu/BottomBar/Tires"));
  }
  // An empty row reached without a purchase does not flash.
  MakeEngine({{"ShownPowerLevel", 6}});
  LoadUi();
  EXPECT_LE(ui->UpgradeButtonScripts().at(1)->ShineTime, 0.f);
}

TEST_F(UpgradeTest, CashExactlyThePriceBuysTheLevelAndGreysTheNextPrice) {
  MakeEngine({{"Cash", 300}, {"StageId", 4}, {"Level", 2}});
  LoadUi();
  ASSERT_TRUE(Press("Menu/BottomBar/Tires"));
  EXPECT_EQ(Int("Cash", -1), 0);
  EXPECT_EQ(Int("TiresLevel"), 1);
  EXPECT_EQ(Int("ShownTiresLevel"), 1);
  EXPECT_EQ(TextOf("Menu/BottomBar/Tires/BasicButton/PriceLabel"), "525<sprite index=1>");
  // The event carries the next level's price, the one the button shows now.
  EXPECT_EQ(script->upgrades, std::vector<std::string>{"4 2 TiresLevel 525"});
  EXPECT_EQ(script->rigid, 1);
  // The same press refreshed the cash text and every button (wired in the template).
  EXPECT_EQ(TextOf("Menu/Cash"), "0<sprite index=0>");
  for (const char* name : {"Tires", "Power", "CashBonus"}) {
    EXPECT_FALSE(Active(std::string("Menu/BottomBar/") + name + "/BasicButton")) << name;
    EXPECT_TRUE(Active(std::string("Menu/BottomBar/") + name + "/VideoButton")) << name;
  }
}

TEST_F(UpgradeTest, AffordableNextPriceKeepsTheCashIcon) {
  MakeEngine({{"Cash", 900}});
  LoadUi();
  ASSERT_TRUE(Press("Menu/BottomBar/Power"));
  EXPECT_EQ(Int("Cash"), 600);
  EXPECT_EQ(TextOf("Menu/BottomBar/Power/BasicButton/PriceLabel"), "525<sprite index=0>");
  EXPECT_TRUE(Active("Menu/BottomBar/Power/BasicButton"));
}

TEST_F(UpgradeTest, UnaffordablePressOffersAVideoOrTheNotice) {
  MakeEngine({{"Cash", 299}});
  LoadUi();
  EXPECT_FALSE(Active("Menu/BottomBar/Tires/BasicButton"));
  EXPECT_TRUE(Active("Menu/BottomBar/Tires/VideoButton"));

  // No video: the notice, nothing changes, the pulse still comes.
  ASSERT_TRUE(Press("Menu/BottomBar/Tires"));
  EXPECT_TRUE(Active("Notice"));
  EXPECT_EQ(Int("Cash"), 299);
  EXPECT_EQ(Int("TiresLevel"), 0);
  EXPECT_EQ(script->rigid, 1);

  script->ready[AdVariant::FREE_UPGRADE] = true;
  for (VideoResult result : {VideoResult::Failed, VideoResult::Canceled, VideoResult::Finished}) {
    mono->Advance(0.1);  // past the haptic throttle
    ASSERT_TRUE(Press("Menu/BottomBar/Tires"));
    ASSERT_EQ(script->videoRequests.back(), "FREE_UPGRADE");
    script->Finish(result);
  }
  EXPECT_EQ(script->rigid, 4);
  EXPECT_EQ(Int("Cash"), 299);
  EXPECT_EQ(Int("TiresLevel"), 1);
  EXPECT_EQ(Int("ShownTiresLevel"), 1);
  EXPECT_TRUE(Tires(ui)->upgraded);
  EXPECT_TRUE(script->upgrades.empty());  // no event for a level granted by video
  EXPECT_EQ(TextOf("Menu/BottomBar/Tires/Badge/Counter"), "2");
}

TEST_F(UpgradeTest, ClaimingACarRaisesTheShownLevelsButNotThePrices) {
  MakeEngine({{"Cash", 0}});
  LoadUi();
  gc->_newCarID = 1;
  gc->GiveNewCar(VideoResult::Finished);
  ui->UpdateButtons();
  EXPECT_EQ(TextOf("Menu/BottomBar/Tires/Badge/Counter"), "2");
  EXPECT_EQ(TextOf("Menu/BottomBar/Power/Badge/Counter"), "2");
  EXPECT_EQ(TextOf("Menu/BottomBar/CashBonus/Badge/Counter"), "1");
  EXPECT_EQ(Tires(ui)->CalculatePrice(), 300);
}

TEST_F(UpgradeTest, HapticPulseFollowsTheSwitch) {
  MakeEngine({{"Cash", 5000}, {"Haptics", 0}});
  LoadUi();
  ASSERT_TRUE(Press("Menu/BottomBar/CashBonus"));
  EXPECT_EQ(script->rigid, 0);
  EXPECT_EQ(Int("CashBonusLevel"), 1);
}

}  // namespace
}  // namespace rampline::game::uitest
