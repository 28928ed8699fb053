// The level UI template driven by a base level controller: main menu, in-level
// display, the progress bar, the end screen's buttons, the settings and the notice.
#include <algorithm>
#include <cmath>

#include "framework/core/TextUtility.h"
#include "game/constants/Constants.h"
#include "game/constants/SoundSource.h"
#include "game/ui/CultureNumber.h"
#include "game/ui/NoAdScript.h"
#include "game/ui/TurboBar.h"
#include "game/ui/TutorialBarScript.h"
#include "game/ui/UpgradeButtonSound.h"
#include "ui_test_support.h"

namespace rampline::game::uitest {
namespace {

using app::AdVariant;
using app::VideoResult;

// Seeds a store for each stage and reads the menu it opens with. The level shown counts scenes,
// not stages: stage / 2 + 1, so stages 2 and 3 both show 2, and stage 13 shows 13 / 2 + 1 = 7.
TEST_F(UiTest, MainMenuShowsCashLevelAndTargetOfTheStage) {
  struct Case {
    int stage, cash;
    std::string target, level;
    bool bottomBar, bonusCaption;
  };
  // Stage 2 is scene 1 (10 obstacles), stage 3 its bonus level (always 12), stage 13
  // the bonus level of scene 0 in the second cycle.
  const Case cases[] = {{0, 0, " X9", "1", true, false},
                        {2, 450, " X10", "2", true, false},
                        {3, 75, " X12", "2", false, true},
                        {13, 0, " X12", "7", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stage);
    // With an attempt already stored, the first-launch rule cannot hide the bottom bar, so where
    // it is hidden the bonus stage is the reason.
    MakeEngine({{"StageId", c.stage}, {"Cash", c.cash}, {"Attempt", 1}});
    LoadUi();
    EXPECT_EQ(TextOf("Menu/Cash"), std::to_string(c.cash) + "<sprite index=0>");
    EXPECT_EQ(TextOf("Menu/Target/Count"), c.target);
    // The number is read from the label's parameter, before it is put into a localized sentence,
    // so the check does not depend on the language.
    EXPECT_EQ(ui->levelLabel->localizedText.localizedTextParams.at(0).rawString, c.level);
    EXPECT_EQ(Active("Menu/BottomBar"), c.bottomBar);
    EXPECT_EQ(Active("Menu/BonusLevelText"), c.bonusCaption);
    auto* icon = Find("Menu/Target/Icon")->GetComponent<engine::ui::Image>();
    EXPECT_EQ(icon->sprite->name, Constants::IsBonusLevel(c.stage) ? "obstacle_bonus" : "obstacle");
  }
}

// The upgrades show when the remote switch is TRUE or the store has an attempt; only a fresh store
// with the switch at FALSE hides them.
TEST_F(UiTest, FirstLaunchHidesUpgradesUntilALevelWasStarted) {
  struct Case {
    const char* remote;
    bool attempted, shown;
  };
  const Case cases[] = {{"FALSE", false, false}, {"FALSE", true, true}, {"TRUE", false, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.remote) + (c.attempted ? " attempted" : " fresh"));
    script->remote["FIRST_LAUNCH_UPGRADE_BUTTONS"] = c.remote;
    // The attempt is stored as 0 on purpose: it is the presence of the key that counts as having
    // started a level, not its value.
    MakeEngine(c.attempted ? std::map<std::string, int>{{"Attempt", 0}}
                           : std::map<std::string, int>{});
    LoadUi();
    EXPECT_EQ(Active("Menu/BottomBar"), c.shown);
    EXPECT_EQ(Active("Menu/CrossPromo"), c.shown);
  }
}

// Follows one attempt from the frozen menu through the start touch and take-off to the skip. The
// checks build on each other: the state before the start must be the opposite of the state after
// it, or the later checks prove nothing.
TEST_F(UiTest, StartTouchRunsTheLevelAndShowsTheInLevelDisplay) {
  WriteCourseScenes();
  script->remote["STEERING_ENABLED"] = "TRUE";
  MakeEngine();
  LoadUi();
  EXPECT_EQ(engine->time().timeScale(), 0.f);
  EXPECT_FALSE(Active("Hud/Distance"));
  EXPECT_FALSE(Active("Hud/SkipButton"));
  // Raised before the start so that the check below proves the start touch also closes a notice
  // that is still showing.
  ui->ShowNoAd();
  ASSERT_TRUE(Press("Menu/StartButton"));
  EXPECT_TRUE(gc->started());
  EXPECT_EQ(engine->time().timeScale(), 1.f);
  EXPECT_EQ(Int("Attempt"), 1);
  EXPECT_FALSE(Active("Menu"));
  EXPECT_TRUE(Active("Hud/Distance"));
  EXPECT_TRUE(Active("Hud/TutorialBar"));
  EXPECT_TRUE(Active("Hud/SkipButton"));
  EXPECT_FALSE(Active("Notice"));
  ui->CarTookOff();
  EXPECT_FALSE(Active("Hud/TutorialBar"));
  // The skip button was wired by Init: the attempt is abandoned and the scene reloads.
  ASSERT_TRUE(Press("Hud/SkipButton"));
  EXPECT_TRUE(gc->nextSceneRequested());
}

// The culture decides the decimal mark only: 1234.5 in French is written 1234,50 with no group
// separator. The value is rounded to two places, and 12.345f, held as slightly more than 12.345,
// gives 12.35.
TEST_F(UiTest, DistanceFollowsTheCurrentCulture) {
  // The culture is shared by the whole process, so it is put back at the end. The checks between
  // are EXPECT, which carry on after a failure; an ASSERT would return early and leave the culture
  // changed for later tests.
  const std::string saved = Talvane::Utility::TextUtility::CurrentCulture();
  struct Case {
    const char* culture;
    float dist;
    std::string text;
  };
  const Case cases[] = {{"en-US", 12.345f, "<sprite index=0>12.35m"},
                        {"de-DE", 3.14159f, "<sprite index=0>3,14m"},
                        {"fr-FR", 1234.5f, "<sprite index=0>1234,50m"},
                        {"en-US", 0.f, "<sprite index=0>0.00m"}};
  for (const Case& c : cases) {
    Talvane::Utility::TextUtility::SetCurrentCulture(c.culture);
    EXPECT_EQ(UIController::DistanceText(c.dist), c.text) << c.culture;
  }
  // A negative value that rounds to zero loses its sign, while one that keeps a digit, as -2.5
  // does, keeps it.
  EXPECT_EQ(FormatFixed(-0.001, 2, "en-US"), "0.00");
  EXPECT_EQ(FormatFixed(-2.5, 1, "de-DE"), "-2,5");
  Talvane::Utility::TextUtility::SetCurrentCulture(saved);
}

TEST_F(UiTest, ProgressBarPlacesThisAttemptTheBestAndTheFill) {
  // The template's bar runs from x -360 to 360.
  struct Case {
    int passed, total, top;
    // Both are -360 + 720 * count / total, with the count held to the total. For 3 of 12 with a
    // best of 9, x is -360 + 180 = -180 and best is -360 + 540 = 180.
    float x, best;
  };
  // A total of 0 must not divide: it puts the attempt at the left end, like 0 passed. Where top is
  // 0 the last number is only a filler, as the markers are hidden and their place is not checked.
  const Case cases[] = {{0, 10, 0, -360.f, 0.f},    {5, 10, 0, 0.f, 0.f},
                        {10, 10, 10, 360.f, 360.f}, {3, 12, 9, -180.f, 180.f},
                        {0, 0, 0, -360.f, 0.f},     {7, 14, 1, 0.f, -308.571f},
                        // A bonus level passed beyond its target: drawn at the bar's end.
                        {15, 12, 14, 360.f, 360.f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.passed) + "/" + std::to_string(c.total) + " best " +
                 std::to_string(c.top));
    MakeEngine();
    LoadUi();
    ui->ShowEndScreen(0, false, 100, 20, c.top, c.passed, c.total);
    ASSERT_TRUE(Active("EndScreen/ProgressBar"));
    for (const char* dot : {"DolnaKropka", "GornaKropka", "Dymek"}) {
      EXPECT_NEAR(X(std::string("EndScreen/ProgressBar/") + dot), c.x, 0.01f) << dot;
    }
    const bool best = c.top >= 1;
    EXPECT_EQ(Active("EndScreen/ProgressBar/DolnyZnacznik"), best);
    EXPECT_EQ(Active("EndScreen/ProgressBar/ZnacznikBest"), best);
    if (best) {
      EXPECT_NEAR(X("EndScreen/ProgressBar/DolnyZnacznik"), c.best, 0.01f);
      EXPECT_NEAR(X("EndScreen/ProgressBar/ZnacznikBest"), c.best, 0.01f);
    }
    auto* fill =
        Find("EndScreen/ProgressBar/Wypelnienie")->GetComponent<engine::ui::RectTransform>();
    // The fill is placed by its middle and stretches from the bar's left end to the attempt. For x
    // = -180 the middle is -270 and the width 180, so it covers -360 to -180.
    EXPECT_NEAR(fill->anchoredPosition.x, (-360.f + c.x) / 2.f, 0.01f);
    EXPECT_NEAR(fill->width(), c.x + 360.f, 0.01f);
    // Written as the menu writes its target ("X9"), the icon first.
    EXPECT_EQ(TextOf("EndScreen/ProgressBar/Dymek/Licznik"), "X" + std::to_string(c.passed));
    // Icon and counter sit side by side around the bubble's centre, the icon on the left.
    auto* counter = Find("EndScreen/ProgressBar/Dymek/Licznik")->GetComponent<engine::ui::Text>();
    // Measured from the laid-out text, since the width changes with the digits and the font; the
    // expected places are derived from it.
    const float w = counter->preferredWidth();
    // The counter stays 96 + 30 = 126 to the right of the icon at any width. With w = 74, iconX is
    // 100, the icon is at -100 and the counter at 100 - 74 = 26.
    const float iconX = (w + 96.f + 30.f) / 2.f;
    EXPECT_NEAR(X("EndScreen/ProgressBar/Dymek/Przeszkoda"), -iconX, 0.01f);
    EXPECT_NEAR(X("EndScreen/ProgressBar/Dymek/Licznik"), iconX - w, 0.01f);
    // Guards the two checks above: an unmeasured text of width 0 would satisfy them without
    // showing that the width is taken into account.
    EXPECT_GT(w, 0.f);
  }
}

// Stage 0 is an ordinary level and stage 1 its bonus level. Winning either shows the cup, but a
// bonus win is told by the congratulations in place of the won caption, and a bonus level leaves
// the car grid empty whether won or lost.
TEST_F(UiTest, EndScreenOfAWonLevelAndOfAWonBonusLevel) {
  struct Case {
    int stage;
    bool levelUp, cup, congratulations, grid;
  };
  const Case cases[] = {{0, false, false, false, true},
                        {0, true, true, false, true},
                        {1, true, true, true, false},
                        {1, false, false, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.stage) + (c.levelUp ? " won" : " lost"));
    MakeEngine({{"StageId", c.stage}});
    LoadUi();
    // The run is started first because the skip button is hidden on the menu anyway; only from a
    // running level does its absence below show that the end screen hid it.
    ASSERT_TRUE(Press("Menu/StartButton"));
    ui->ShowEndScreen(c.stage, c.levelUp, 150, 30, 0, 2, 9);
    EXPECT_TRUE(Active("EndScreen"));
    EXPECT_FALSE(Active("Hud/SkipButton"));
    EXPECT_EQ(Active("EndScreen/Cup"), c.cup);
    EXPECT_EQ(Active("EndScreen/Congratulations"), c.congratulations);
    // The outcome in words, and the finish flag reached or missed.
    EXPECT_EQ(Active("EndScreen/Outcome/Won"), c.levelUp && !c.congratulations);
    EXPECT_EQ(Active("EndScreen/Outcome/Lost"), !c.levelUp);
    EXPECT_EQ(Active("EndScreen/Outcome/Reason"), !c.levelUp);
    EXPECT_EQ(Active("EndScreen/ProgressBar/Finish/Reached"), c.levelUp);
    EXPECT_EQ(Active("EndScreen/ProgressBar/Finish/Missed"), !c.levelUp);
    EXPECT_EQ(Active("EndScreen/CollectButton"), !c.levelUp);
    EXPECT_EQ(Active("EndScreen/NextLevelButton"), c.levelUp);
    EXPECT_EQ(Active("EndScreen/Licznik"), !c.levelUp);
    EXPECT_EQ(Find("EndScreen/CarGrid")->children().size() > 0, c.grid);
    // The two amounts passed in are shown as one sum, 150 + 30 = 180, and the multiplier starts
    // from the same sum.
    EXPECT_EQ(ui->endScreenCashLabel->localizedText.localizedTextParams.at(0).rawString, "180");
    EXPECT_EQ(ui->endBonus->baseCash, 180);
  }
}

// Presses the video button twice, first with no video ready and then with one. The first press
// already fixes the multiplier, and the second must pay out with that same value.
TEST_F(UiTest, MultiplierVideoStopsTheArrowAndOffersTheGreenCollect) {
  MakeEngine();
  LoadUi();
  // Set by hand to the 100 + 20 shown on the end screen, as no run was played to earn it.
  gc->_totalReward = 120;
  ui->ShowEndScreen(0, false, 100, 20, 0, 3, 9);
  for (int i = 0; i < 10; ++i) Frame();

  // No video: the arrow stops at the value read and the notice shows.
  ASSERT_TRUE(Press("EndScreen/Licznik/AdButton"));
  // Where the arrow stands after ten frames decides the multiplier, so it is read here and later
  // amounts are worked out from it; if m were 3, the reward of 120 would become 360.
  const int m = ui->endBonus->GetMultiplier();
  EXPECT_TRUE(ui->endBonus->stop);
  EXPECT_EQ(gc->_bonusMultiplier, m);
  EXPECT_TRUE(Active("Notice"));
  EXPECT_TRUE(script->videoRequests.empty());
  const float angle = ui->endBonus->ArrowAngle();
  for (int i = 0; i < 10; ++i) Frame();
  // Compared exactly: a stopped arrow must not move at all, or the angle on show would drift from
  // the multiplier already taken.
  EXPECT_EQ(ui->endBonus->ArrowAngle(), angle);

  script->ready[AdVariant::WIN_COINS_MULTIPLIER] = true;
  ASSERT_TRUE(Press("EndScreen/Licznik/AdButton"));
  ASSERT_EQ(script->videoRequests, std::vector<std::string>{"WIN_COINS_MULTIPLIER"});
  script->Finish(VideoResult::Finished);
  EXPECT_EQ(gc->_totalReward, 120 * m);
  EXPECT_FALSE(Active("EndScreen/CollectButton"));
  EXPECT_FALSE(Active("EndScreen/Licznik/AdButton"));
  EXPECT_TRUE(Active("EndScreen/Licznik/AdCollectButton"));
  EXPECT_EQ(TextOf("EndScreen/Licznik/AdCollectButton/AdReward"),
            std::to_string(120 * m) + "<sprite index=0>");

  // The green button banks the multiplied reward (wired by Init).
  ASSERT_TRUE(Press("EndScreen/Licznik/AdCollectButton"));
  EXPECT_EQ(Int("Cash"), 120 * m);
  EXPECT_FALSE(Active("EndScreen"));
  EXPECT_EQ(TextOf("Menu/Cash"), std::to_string(120 * m) + "<sprite index=0>");
}

// Covers the three ways out of the screen: the store page opens, it is refused, or the player
// chooses later. Each requests the next scene, but only an opened page stores the rating.
TEST_F(UiTest, RateUsShowsItsContentAndOpensTheStorePage) {
  WriteCourseScenes();
  for (bool safe : {false, true}) {
    SCOPED_TRACE(safe);
    // The script outlives the engine made in each pass, so the link recorded by the pass before
    // must go for the count of one to hold.
    script->urls.clear();
    MakeEngine();
    LoadUi();
    ui->ShowRateUs(safe);
    EXPECT_TRUE(Active("RateUs"));
    EXPECT_EQ(Active("RateUs/Background/Safe"), safe);
    EXPECT_EQ(Active("RateUs/Background/Unsafe"), !safe);
    ASSERT_TRUE(Press("RateUs/Background/RateButton"));
    ASSERT_EQ(script->urls.size(), 1u);
    // rfind with position 0 can only match at the very start, so this checks the prefix and leaves
    // the rest of the link open.
    EXPECT_EQ(script->urls[0].rfind("market://details?id=", 0), 0u);
    EXPECT_EQ(Int("AlreadyRated"), 1);
    EXPECT_TRUE(gc->nextSceneRequested());
  }
  // A store page that did not open is no rating: the screen may come again.
  script->urls.clear();
  script->refuseUrls = true;
  MakeEngine();
  LoadUi();
  ui->ShowRateUs(false);
  ASSERT_TRUE(Press("RateUs/Background/RateButton"));
  // The request to open the page was still made; it is the refusal, not a missing call, that
  // leaves the rating unstored.
  EXPECT_EQ(script->urls.size(), 1u);
  EXPECT_EQ(Int("AlreadyRated"), 0);
  EXPECT_TRUE(gc->nextSceneRequested());
  script->refuseUrls = false;
  // The later button was wired by Init to end the level.
  MakeEngine();
  LoadUi();
  ui->ShowRateUs(false);
  ASSERT_TRUE(Press("RateUs/Background/LaterButton"));
  EXPECT_TRUE(gc->nextSceneRequested());
  EXPECT_EQ(Int("AlreadyRated"), 0);
}

TEST_F(UiTest, VibrationSwitchOpensInTheStoredStateAndTogglesIt) {
  struct Case {
    int stored;
    bool onShown;
    int afterPress;
  };
  const Case cases[] = {{1, true, 0}, {0, false, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    MakeEngine({{"Haptics", c.stored}});
    LoadUi();
    ASSERT_TRUE(Press("Menu/SettingsButton"));
    EXPECT_TRUE(Active("Settings"));
    EXPECT_EQ(Active("Settings/Vibration/HapticsON"), c.onShown);
    EXPECT_EQ(Active("Settings/Vibration/HapticsOFF"), !c.onShown);
    ASSERT_TRUE(Press("Settings/Vibration"));
    // The fallback of -1 tells a switch stored as off (0) from a key that was never written.
    EXPECT_EQ(Int("Haptics", -1), c.afterPress);
    EXPECT_EQ(Active("Settings/Vibration/HapticsON"), !c.onShown);
    EXPECT_EQ(Active("Settings/Vibration/HapticsOFF"), c.onShown);
    // The spare slot is gone and the block below moved up into it.
    EXPECT_FALSE(Find("Settings/SettingsMenu/LastCenter")->activeSelf());
    auto* bottom = Find("Settings/SettingsMenu/Bottom")->GetComponent<engine::ui::RectTransform>();
    // Moving up adds to y: from -560 by 140 to -420. The close button pressed next belongs to this
    // moved block.
    EXPECT_FLOAT_EQ(bottom->anchoredPosition.y, -560.f + 140.f);
    ASSERT_TRUE(Press("Settings/SettingsMenu/Bottom/CloseButton"));
    EXPECT_FALSE(Active("Settings"));
  }
}

// The exit time is the clock's seconds written as text, and only going into pause may write it. A
// resume that wrote it too would wipe out the time spent away.
TEST_F(UiTest, PauseStoresTheExitTimeAndResumeWritesNothing) {
  MakeEngine();
  LoadUi();
  engine->SetApplicationPaused(true);
  Frame();
  EXPECT_EQ(engine->prefs().GetString("ExitTime"), std::to_string(kNow));
  engine->SetApplicationPaused(false);
  Frame();
  // The clock has to move before the second resume; otherwise a wrong write there would store the
  // same number and go unnoticed.
  utc->Advance(std::chrono::seconds(90));
  engine->SetApplicationPaused(false);
  Frame();
  EXPECT_EQ(engine->prefs().GetString("ExitTime"), std::to_string(kNow));
  engine->SetApplicationPaused(true);
  Frame();
  EXPECT_EQ(engine->prefs().GetString("ExitTime"), std::to_string(kNow + 90));
}

TEST_F(UiTest, NoticeFadesInStaysAndIsGoneAfterFiveSeconds) {
  MakeEngine();
  LoadUi();
  ui->ShowNoAd();
  NoAdScript* notice = ui->noAdPopup.get();
  auto* text = notice->_text.get();
  auto* image = notice->_image.get();
  EXPECT_FLOAT_EQ(text->color.a, 0.f);
  // Unscaled time: the menu's frozen clock does not stop it.
  for (int i = 0; i < 15; ++i) Frame(0.02);
  // 15 frames of 0.02 s are 0.3 s, and an alpha of 0.6 by then means a rise of 2 a second, so the
  // text is full after 0.5 s.
  EXPECT_NEAR(text->color.a, 0.6f, 1e-3f);
  for (int i = 0; i < 15; ++i) Frame(0.02);
  EXPECT_FLOAT_EQ(text->color.a, 1.f);
  // The image behind the text stops at its own, lower alpha of 200 / 255 while the text reaches 1.
  EXPECT_NEAR(image->color.a, 200.f / 255.f, 1e-5f);
  for (int i = 0; i < 180; ++i) Frame(0.02);  // 4.2 s: in the last second
  EXPECT_TRUE(Active("Notice"));
  EXPECT_LT(text->color.a, 1.f);
  EXPECT_GT(text->color.a, 0.f);
  // 45 more frames bring the total to 4.2 + 0.9 = 5.1 s, just past the end.
  for (int i = 0; i < 45; ++i) Frame(0.02);
  EXPECT_FALSE(Active("Notice"));
}

// The mask's width is the given share of the full length: 0.25 of 640 is 160. Zero also hides the
// bar, and a later positive value still resizes the mask, so showing it again takes a call to
// Show.
TEST_F(UiTest, TurboBarFollowsTheBoostButAPositiveValueDoesNotShowIt) {
  MakeEngine();
  LoadUi();
  TurboBar* bar = ui->turboBar.get();
  bar->Show();
  bar->SetBarPercent(1.f);
  EXPECT_FLOAT_EQ(bar->_maxLength, 640.f);
  bar->SetBarPercent(0.25f);
  EXPECT_FLOAT_EQ(bar->mask->width(), 160.f);
  bar->SetBarPercent(0.f);
  EXPECT_FALSE(Active("Hud/TurboBar"));
  bar->SetBarPercent(0.5f);
  EXPECT_FALSE(Active("Hud/TurboBar"));
  EXPECT_FLOAT_EQ(bar->mask->width(), 320.f);
}

TEST_F(UiTest, SteeringHintSwingsBetweenItsLimitsAndTurnsTheWheel) {
  MakeEngine();
  LoadUi();
  Find("Hud/TutorialBar")->SetActive(true);
  auto* hint = Find("Hud/TutorialBar")->GetComponent<TutorialBarScript>();
  float lowest = 0.f, highest = 0.f;
  // 400 frames of 17.5 units make 7000 units of travel. A full swing there and back is about 4 *
  // 385 = 1540, so both limits are passed several times.
  for (int i = 0; i < 400; ++i) {
    Frame(0.05);  // 17.5 units a frame, in unscaled time
    const float x = hint->handAndWheel->anchoredPosition.x;
    lowest = std::min(lowest, x);
    highest = std::max(highest, x);
    const float z = hint->wheelImage->transform().localEulerAngles().z;
    // The wheel turns against the hand's movement, by 75 degrees at the amplitude of 385; at x =
    // 192.5 the angle is -37.5.
    const float expected = -x / 385.f * 75.f;
    // Angles are compared modulo a full turn, since -75 may be reported as 285: 285 + 75 = 360
    // leaves a remainder of 0.
    EXPECT_NEAR(std::remainder(z - expected, 360.f), 0.f, 1e-2f) << i;
  }
  // It turns back on the first frame past the amplitude.
  EXPECT_GT(highest, 385.f);
  // The turn comes only after the limit is passed, so the hint can overshoot by one frame's step
  // at most: 385 + 17.5 = 402.5.
  EXPECT_LE(highest, 385.f + 17.5f + 1e-3f);
  EXPECT_LT(lowest, -385.f);
  EXPECT_GE(lowest, -385.f - 17.5f - 1e-3f);
}

TEST_F(UiTest, UpgradeClickSoundNeedsAnInteractableButtonAndSound) {
  struct Case {
    int sound;
    bool interactable;
    size_t sounds;
  };
  const Case cases[] = {{1, true, 1}, {0, true, 0}, {1, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.sound) + (c.interactable ? " interactable" : ""));
    // On this fresh store the switch is what makes the menu show its upgrade buttons.
    script->remote["FIRST_LAUNCH_UPGRADE_BUTTONS"] = "TRUE";
    MakeEngine({{"Sound", c.sound}});
    LoadUi();
    engine::SceneObject* power = Find("Menu/BottomBar/Power");
    power->GetComponent<engine::ui::Button>()->SetInteractable(c.interactable);
    // The handler is called directly, so the script itself has to check that the button is
    // interactable.
    power->GetComponent<UpgradeButtonSound>()->OnPointerDown({});
    size_t made = 0;
    for (SoundSource* s : engine->FindObjectsOfType<SoundSource>(true)) {
      // A played sound is recognised by its object, which carries the clip's name; inactive
      // objects are searched too.
      made += s->sceneObject().name() == "upgrade.wav" ? 1 : 0;
    }
    EXPECT_EQ(made, c.sounds);
  }
}

// Moving on ties three stored values together: stage 2 becomes 3, and the cash and the tyre level,
// which belong to the stage left behind, go back to 0.
TEST_F(UiTest, NextStageButtonMovesOnAndResetsTheCash) {
  WriteCourseScenes();
  MakeEngine({{"StageId", 2}, {"Cash", 900}, {"TiresLevel", 3}});
  LoadUi();
  ui->ShowEndScreen(2, false, 10, 0, 0, 1, 10);
  // Switched on by hand, so the test does not depend on when the end screen offers this button.
  Find("EndScreen/NextStageButton")->SetActive(true);
  ASSERT_TRUE(Press("EndScreen/NextStageButton"));
  EXPECT_EQ(Int("StageId"), 3);
  // With -1 as the fallback, a 0 here was really stored and is not just a missing key.
  EXPECT_EQ(Int("Cash", -1), 0);
  EXPECT_EQ(Int("TiresLevel", -1), 0);
  EXPECT_TRUE(gc->nextSceneRequested());
}

}  // namespace
}  // namespace rampline::game::uitest
