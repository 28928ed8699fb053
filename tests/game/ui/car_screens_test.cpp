// The new-car screen, the end screen's car grid and the offline-earnings screen.
#include "game/constants/Constants.h"
#include "game/ui/ChangeCarButton.h"
#include "ui_test_support.h"

namespace rampline::game::uitest {
namespace {

using app::AdVariant;
using app::VideoResult;
using Keys = Constants::SaveKeys;
using State = ChangeCarButton::ButtonState;

// Returns the buttons in child order, which the tests rely on to use a position in the list as the
// car's number.
std::vector<ChangeCarButton*> GridButtons(engine::SceneObject* grid) {
  std::vector<ChangeCarButton*> out;
  for (const auto& child : grid->children()) {
    // An object stays among its parent's children for a while after its destruction is requested;
    // counting it would mix old buttons with the current ones.
    if (child->IsDestroyRequested()) continue;
    if (auto* b = child->GetComponent<ChangeCarButton>()) out.push_back(b);
  }
  return out;
}

TEST_F(UiTest, GridShowsEveryCarOfTheSceneInItsState) {
  // Stage 4 is scene 2 (four cars). Car 0 is owned even in a fresh store; car 1 was
  // bought, car 2 reached but not claimed, car 3 neither. The chosen car is 1.
  const std::string scene = Constants::GetSceneName(4);
  // Car 1 carries both the unlocked and the able-to-unlock flag, and its row below expects
  // Unlocked, so owning a car must win over having merely reached it.
  MakeEngine({{"StageId", 4},
              {Keys::GetCarUnlockedSaveKey(scene, 0, 1), 1},
              {Keys::GetCarAbleToUnlockSaveKey(scene, 0, 2), 1},
              {Keys::GetCarAbleToUnlockSaveKey(scene, 0, 1), 1},
              {Keys::GetCurrentCarSaveKey(scene, 0), 1}});
  LoadUi();
  ui->ShowEndScreen(4, false, 10, 0, 0, 1, 14);
  engine::SceneObject* grid = Find("EndScreen/CarGrid");
  auto buttons = GridButtons(grid);
  ASSERT_EQ(buttons.size(), 4u);
  struct Expect {
    State state;
    bool gray, lock, ad, chosen, interactable;
  };
  // The gray picture marks both kinds of car that are not owned, while the lock and the ad icon
  // tell them apart. A reached car stays pressable, because pressing it is how the video is
  // requested.
  const Expect expected[] = {{State::Unlocked, false, false, false, false, true},
                             {State::Unlocked, false, false, false, true, true},
                             {State::AdUnlock, true, false, true, false, true},
                             {State::Locked, true, true, false, false, false}};
  for (size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ChangeCarButton* b = buttons[i];
    EXPECT_EQ(b->_id, static_cast<int>(i));
    EXPECT_EQ(b->state, expected[i].state);
    EXPECT_EQ(b->GrayCar->sceneObject().activeSelf(), expected[i].gray);
    EXPECT_EQ(b->Lock->activeSelf(), expected[i].lock);
    EXPECT_EQ(b->AdIcon->activeSelf(), expected[i].ad);
    EXPECT_EQ(b->CarChosen->activeSelf(), expected[i].chosen);
    EXPECT_EQ(b->sceneObject().GetComponent<engine::ui::Button>()->interactable,
              expected[i].interactable);
    EXPECT_NE(b->ColorCar->sprite, nullptr);
  }

  // Choosing car 0 moves the mark; a locked car does nothing.
  ASSERT_TRUE(buttons[0]->sceneObject().GetComponent<engine::ui::Button>()->Press());
  // The default of -1 keeps a missing key from passing as car 0.
  EXPECT_EQ(Int(Keys::GetCurrentCarSaveKey(scene, 0), -1), 0);
  EXPECT_TRUE(buttons[0]->CarChosen->activeSelf());
  EXPECT_FALSE(buttons[1]->CarChosen->activeSelf());
  // Calls the handler directly, since the locked car's button is not interactable. This checks
  // that the handler itself refuses the car.
  buttons[3]->OnClick();
  EXPECT_EQ(Int(Keys::GetCurrentCarSaveKey(scene, 0), -1), 0);

  // The reached car: no video shows the notice and leaves it; a failed video changes
  // nothing; a finished one unlocks and chooses it at once.
  buttons[2]->OnClick();
  EXPECT_TRUE(Active("Notice"));
  EXPECT_EQ(buttons[2]->state, State::AdUnlock);
  script->ready[AdVariant::NEW_CAR_END_SCREEN] = true;
  buttons[2]->OnClick();
  // Comparing the whole list also proves that the earlier press, made with no video ready, sent no
  // request.
  ASSERT_EQ(script->videoRequests, std::vector<std::string>{"NEW_CAR_END_SCREEN"});
  script->Finish(VideoResult::Failed);
  EXPECT_EQ(buttons[2]->state, State::AdUnlock);
  EXPECT_EQ(Int(Keys::GetCarUnlockedSaveKey(scene, 0, 2)), 0);
  // A failed video must leave the button usable, so the same car can be tried again.
  buttons[2]->OnClick();
  script->Finish(VideoResult::Finished);
  EXPECT_EQ(buttons[2]->state, State::Unlocked);
  EXPECT_EQ(Int(Keys::GetCarUnlockedSaveKey(scene, 0, 2)), 1);
  EXPECT_EQ(Int(Keys::GetCurrentCarSaveKey(scene, 0)), 2);
  EXPECT_TRUE(buttons[2]->CarChosen->activeSelf());
  EXPECT_FALSE(buttons[0]->CarChosen->activeSelf());
  EXPECT_FALSE(buttons[2]->GrayCar->sceneObject().activeSelf());
}

// Only the StageId is stored, so the first car's ownership and its chosen mark have to come from
// defaults rather than from saved keys.
TEST_F(UiTest, GridSizeFollowsTheSceneAndAFreshStoreOwnsOnlyTheFirstCar) {
  for (int stage : {0, 6, 10}) {
    SCOPED_TRACE(stage);
    MakeEngine({{"StageId", stage}});
    LoadUi();
    ui->ShowEndScreen(stage, false, 10, 0, 0, 1, 9);
    auto buttons = GridButtons(Find("EndScreen/CarGrid"));
    // Taken from the game's own table, so the test follows a change in the number of cars.
    const int n =
        Constants::GameValues::CarCount[static_cast<size_t>(Constants::SceneIndex(stage))];
    // An ASSERT, because the lines below index the list up to n - 1.
    ASSERT_EQ(static_cast<int>(buttons.size()), n);
    EXPECT_EQ(buttons[0]->state, State::Unlocked);
    EXPECT_TRUE(buttons[0]->CarChosen->activeSelf());
    for (int i = 1; i < n; ++i) EXPECT_EQ(buttons[static_cast<size_t>(i)]->state, State::Locked);
  }
}

// Covers the four combinations of the FreeCar counter and the remote setting. The video button
// appears only when FreeCar is already 1 and the setting is "TRUE"; in the other three cases the
// car can be collected directly. FreeCar is 1 after the screen opens in all of them, so the free
// claim is used up by showing it.
TEST_F(UiTest, FirstNewCarIsClaimedWithoutAVideo) {
  struct Case {
    int freeCar;
    const char* placement;
    bool videoShown, collectShown;
    int freeCarAfter;
  };
  const Case cases[] = {{0, "TRUE", false, true, 1},
                        {1, "TRUE", true, false, 1},
                        {1, "FALSE", false, true, 1},
                        {0, "FALSE", false, true, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.freeCar) + " " + c.placement);
    // Set before the engine and the UI are built, so the value is in force whenever the screen
    // reads it.
    script->remote["VIDEO_PLACEMENT_CLAIM_CAR_ACTIVE"] = c.placement;
    MakeEngine({{"FreeCar", c.freeCar}});
    LoadUi();
    ui->ShowNewCarScreen(2);
    EXPECT_TRUE(Active("NewCar"));
    EXPECT_EQ(Active("NewCar/Background/VideoButton"), c.videoShown);
    EXPECT_EQ(Active("NewCar/Background/CollectButton"), c.collectShown);
    EXPECT_EQ(Int("FreeCar"), c.freeCarAfter);
    // The picture of car 2 (index 1), scaled to 908 units wide.
    auto* image = Find("NewCar/Background/CarImage")->GetComponent<engine::ui::Image>();
    // The first car never needs unlocking, so the list starts with car 1 and car n sits at index n
    // - 1.
    EXPECT_EQ(image->sprite, ui->carToUnlockSprites[0].sprites[1]);
    const float width = image->rectTransform()->width();
    // Multiplying the scale by the picture's own width keeps the check valid for any sprite size:
    // a picture 454 units wide needs a scale of 2.
    EXPECT_NEAR(Find("NewCar/Background/CarImage")->transform().localScale().x * width, 908.f,
                0.01f);
  }
}

// The popup over a run: the run's skip button and distance leave the screen rather
// than show dimmed behind it (the distance comes back once the popup goes), and the
// glow behind the prize is wider and taller than the scaled car picture on every
// side, drawn first, so its rays frame the car instead of peeking from under it.
TEST_F(UiTest, NewCarPopupOwnsTheScreenAndItsGlowFramesTheCar) {
  MakeEngine({{"Attempt", 1}});
  LoadUi();
  ASSERT_TRUE(Press("Menu/StartButton"));
  ASSERT_TRUE(Find("Hud/Distance"));
  Find("Hud/Distance")->SetActive(true);
  Find("Hud/SkipButton")->SetActive(true);
  ui->ShowNewCarScreen(2);
  Frame();
  EXPECT_TRUE(Active("NewCar"));
  EXPECT_FALSE(Active("Hud/SkipButton"));
  EXPECT_FALSE(Active("Hud/Distance"));
  auto corners = [&](const char* path) {
    return Find(path)->GetComponent<engine::ui::RectTransform>()->GetScreenCorners();
  };
  const auto glow = corners("NewCar/Background/Glow");
  const auto car = corners("NewCar/Background/CarImage");
  EXPECT_LT(glow[0].x, car[0].x);
  EXPECT_LT(glow[0].y, car[0].y);
  EXPECT_GT(glow[2].x, car[2].x);
  EXPECT_GT(glow[2].y, car[2].y);
  const auto& siblings = Find("NewCar/Background")->children();
  EXPECT_EQ(siblings.front().get(), Find("NewCar/Background/Glow")) << "drawn behind the rest";
  ui->HideNewCarScreen();
  EXPECT_TRUE(Active("Hud/Distance"));
}

// Each row starts from a fresh engine, so the unlock flag and the secret level it reads can only
// come from its own press.
TEST_F(UiTest, NewCarButtonsClaimSkipOrAskForTheVideo) {
  const std::string scene = Constants::GetSceneName(0);
  struct Case {
    const char* press;
    bool videoReady;
    VideoResult result;
    bool unlocked, notice;
    int secretPower;
  };
  // Car 2 is not the last unlock: a declined or failed claim adds its number to the
  // secret levels.
  const Case cases[] = {{"CollectButton", false, VideoResult::Finished, true, false, 0},
                        {"VideoButton", false, VideoResult::Finished, false, true, 0},
                        {"VideoButton", true, VideoResult::Finished, true, false, 0},
                        {"VideoButton", true, VideoResult::Canceled, false, false, 2},
                        {"SkipButton", false, VideoResult::Finished, false, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.press) + (c.videoReady ? " ready" : ""));
    // Together with FreeCar at 1 this is the combination that puts the video button on the screen.
    script->remote["VIDEO_PLACEMENT_CLAIM_CAR_ACTIVE"] = "TRUE";
    script->ready[AdVariant::NEW_CAR] = c.videoReady;
    // A request left over from the previous row would otherwise be answered in this one, after its
    // engine is gone.
    script->pending.clear();
    MakeEngine({{"FreeCar", 1}});
    LoadUi();
    gc->CarUnlockHit(2, false, false);
    ui->ShowNewCarScreen(2);
    // Both claim buttons are reachable by path; show the collect one for its case.
    Find(std::string("NewCar/Background/") + c.press)->SetActive(true);
    ASSERT_TRUE(Press(std::string("NewCar/Background/") + c.press));
    // Only the rows with a ready video leave a request waiting, so the result column has no effect
    // in the others.
    if (!script->pending.empty()) script->Finish(c.result);
    EXPECT_EQ(Int(Keys::GetCarUnlockedSaveKey(scene, 0, 2)) == 1, c.unlocked);
    EXPECT_EQ(Active("Notice"), c.notice);
    EXPECT_EQ(Int("SecretPowerLevel"), c.secretPower);
    // Any answer but "no video" leads on to the end screen.
    EXPECT_EQ(Active("EndScreen"), !c.notice);
    EXPECT_EQ(Active("NewCar"), c.notice);
  }
}

// The stored 1000 grows to 1000 + 150 = 1150 on a plain collect and to 1000 + 2 * 150 = 1300 after
// a finished video. A missing or failed video pays nothing and keeps the screen open, so the plain
// collect is still there to take; only the missing one shows the notice.
TEST_F(UiTest, OfflineCollectWithAndWithoutAVideo) {
  // 7200 s away with a highest price of 300: half of it, 150.
  struct Case {
    const char* press;
    bool ready;
    VideoResult result;
    int cash;
    bool screenStays, notice;
  };
  const Case cases[] = {{"Collect", false, VideoResult::Finished, 1150, false, false},
                        {"VideoCollect", false, VideoResult::Finished, 1000, true, true},
                        {"VideoCollect", true, VideoResult::Finished, 1300, false, false},
                        {"VideoCollect", true, VideoResult::Failed, 1000, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.press) + (c.ready ? " ready" : ""));
    script->ready[AdVariant::OFFLINE_REWARD] = c.ready;
    script->pending.clear();
    MakeEngine({{"Cash", 1000}, {"Attempt", 1}});
    // Counted back from the fake clock's start, so the absence is the same on each run. It has to
    // be stored before LoadUi, after which the screen is expected to be open already.
    engine->prefs().SetString("ExitTime", std::to_string(kNow - 7200));
    LoadUi();
    ASSERT_TRUE(Active("Offline"));
    EXPECT_EQ(TextOf("Offline/Background/Collect/Coins"), "150 <sprite index=0>");
    ASSERT_TRUE(Press(std::string("Offline/Background/") + c.press));
    if (!script->pending.empty()) {
      EXPECT_EQ(script->videoRequests.back(), "OFFLINE_REWARD");
      script->Finish(c.result);
    }
    EXPECT_EQ(Int("Cash"), c.cash);
    EXPECT_EQ(Active("Offline"), c.screenStays);
    EXPECT_EQ(Active("Notice"), c.notice);
    // The menu's cash text is compared only once the reward has been paid and the screen has
    // closed.
    if (!c.screenStays) {
      EXPECT_EQ(TextOf("Menu/Cash"), std::to_string(c.cash) + "<sprite index=0>");
    }
  }
}

}  // namespace
}  // namespace rampline::game::uitest
