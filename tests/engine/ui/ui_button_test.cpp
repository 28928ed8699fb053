// Taps on buttons and pointer triggers through the engine's touches, the
// disabled state, presses by path for automation, and the visible-text listing.
#include <gtest/gtest.h>

#include "engine/ui/BackKey.h"
#include "engine/ui/UiSystem.h"
#include "ui_test_support.h"

namespace rampline::engine::ui {
namespace {

using testing::UiWorld;

// Sends touches, mouse input and path presses to a small button scene and checks clicks, tints and
// hit results. ButtonWorld puts a 200x100 button with a label in a centred panel on an 800x600
// screen, so (400, 300) is the middle of the button and (700, 300) is outside it. Input is
// injected first and takes effect when Frame runs, while PressByPath acts at once. The last test
// lists the visible texts of two canvases instead.
struct ButtonWorld : UiWorld {
  ButtonWorld() : UiWorld(800, 600) {
    panel = Element("Panel", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {400, 300});
    object = Element("Start", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, panel);
    image = object->AddComponent<Image>();
    button = object->AddComponent<Button>();
    // Anchors from 0 to 1 with zero size stretch the label over the whole button, so a hit on the
    // button meets the label first.
    label = Element("Label", {0, 0}, {1, 1}, {0, 0}, {0, 0}, object)->AddComponent<Text>();
    label->text = "Start";
    // The listener captures this, so a ButtonWorld must stay where it was built.
    button->onClick.listeners.Subscribe([this] { ++clicks; });
  }
  SceneObject* panel;
  SceneObject* object;
  Image* image;
  Button* button;
  Text* label;
  int clicks = 0;
};

TEST(Button, ClickNeedsPressAndReleaseOverTheSameButton) {
  struct Case {
    Vec2 down, up;
    int clicks;
  };
  // Inside, inside; inside then released outside; outside then released inside.
  for (const Case& c : {Case{{400, 300}, {420, 310}, 1}, Case{{400, 300}, {700, 300}, 0},
                        Case{{700, 300}, {400, 300}, 0}}) {
    // A new world for each case starts the click count at zero.
    ButtonWorld w;
    // Finger id 1 ties the three phases into one gesture, and each phase gets its own frame so
    // that press, move and release are seen in turn.
    w.engine().input().InjectTouch(1, TouchPhase::Began, c.down);
    w.Frame();
    w.engine().input().InjectTouch(1, TouchPhase::Moved, c.up);
    w.Frame();
    w.engine().input().InjectTouch(1, TouchPhase::Ended, c.up);
    w.Frame();
    EXPECT_EQ(w.clicks, c.clicks) << c.down.x << " -> " << c.up.x;
    // The pressed state must end with the touch even when the release lands outside and gives no
    // click.
    EXPECT_FALSE(w.button->isPressed());
  }
}

// The label over the button takes the hit and passes it up to the button; the
// mouse's left button works as a finger.
TEST(Button, LabelHitReachesTheButtonAndMouseActsAsTouch) {
  ButtonWorld w;
  // The pointer is placed before the button goes down, so the press happens over the button.
  w.engine().input().InjectPointer({400, 300});
  w.engine().input().InjectMouseButton(0, true);
  w.Frame();
  EXPECT_TRUE(w.button->isPressed());
  EXPECT_EQ(w.image->tint(), w.button->pressedColor);
  w.engine().input().InjectMouseButton(0, false);
  w.Frame();
  EXPECT_EQ(w.clicks, 1);
  EXPECT_EQ(w.image->tint(), w.button->normalColor);
}

TEST(Button, NotInteractableIgnoresTapsAndShowsTheDisabledTint) {
  ButtonWorld w;
  // The setter recolours the image at once, so the tint is checked without a frame in between.
  w.button->SetInteractable(false);
  EXPECT_EQ(w.image->tint(), w.button->disabledColor);
  w.Tap({400, 300});
  EXPECT_EQ(w.clicks, 0);
  EXPECT_FALSE(w.button->Press());
  // Flipping the flag directly is picked up on the next frame.
  w.button->interactable = true;
  w.Frame();
  EXPECT_EQ(w.image->tint(), w.button->normalColor);
  w.Tap({400, 300});
  EXPECT_EQ(w.clicks, 1);
}

// A graphic drawn over the button blocks it; the press goes to nothing.
TEST(Button, CoveredButtonGetsNoClick) {
  ButtonWorld w;
  // The cover is fully transparent and still takes the hit: a colour's alpha does not matter to
  // hit testing.
  w.Element("Cover", {0, 0}, {1, 1}, {0, 0}, {0, 0})->AddComponent<Image>()->color.a = 0.f;
  w.Tap({400, 300});
  EXPECT_EQ(w.clicks, 0);
}

// A canvas group fades, locks or lets touches through everything below it.
TEST(CanvasGroup, AlphaInteractableAndBlocksRaycasts) {
  ButtonWorld w;
  auto* group = w.panel->AddComponent<CanvasGroup>();
  group->alpha = 0.5f;
  const UiDrawList list = BuildDrawList(w.engine());
  // Without this check an empty list would let the loop below pass having tested nothing.
  ASSERT_FALSE(list.vertices.empty());
  for (const UiVertex& v : list.vertices) EXPECT_FLOAT_EQ(v.color.a, 0.5f);

  // The button's own flag stays untouched; the group on its parent alone stops taps and path
  // presses and brings up the disabled tint.
  group->interactable = false;
  w.Tap({400, 300});
  EXPECT_EQ(w.clicks, 0);
  EXPECT_FALSE(PressByPath(w.engine(), "Canvas/Panel/Start"));
  EXPECT_EQ(w.image->tint(), w.button->disabledColor);
  group->interactable = true;

  // Touches pass through the group to what lies behind it.
  SceneObject* behind = w.Element("Behind", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  behind->AddComponent<Image>();
  // Created last, this element would be drawn over the panel and take the hit; sibling index 0
  // moves it to the back.
  behind->SetSiblingIndex(0);
  // The raycast returns the topmost graphic's object, which is the label and not the button that
  // would handle the press.
  EXPECT_EQ(RaycastUi(w.engine(), {400, 300}), &w.label->sceneObject());
  group->blocksRaycasts = false;
  EXPECT_EQ(RaycastUi(w.engine(), {400, 300}), behind);
}

TEST(PointerTrigger, RaisesDownOnTouchDownAndClickOnRelease) {
  UiWorld world(800, 600);
  SceneObject* area = world.Element("StartArea", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  area->AddComponent<Image>();
  auto* trigger = area->AddComponent<PointerTrigger>();
  int downs = 0, ups = 0, clicks = 0;
  trigger->onPointerDown.listeners.Subscribe([&] { ++downs; });
  trigger->onPointerUp.listeners.Subscribe([&] { ++ups; });
  trigger->onPointerClick.listeners.Subscribe([&] { ++clicks; });
  world.engine().input().InjectTouch(2, TouchPhase::Began, {100, 100});
  world.Frame();
  EXPECT_EQ(downs, 1);
  // The sum covers two counters at once: neither may have fired while the finger is down.
  EXPECT_EQ(ups + clicks, 0);
  world.engine().input().InjectTouch(2, TouchPhase::Ended, {100, 100});
  world.Frame();
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(clicks, 1);
}

TEST(PressByPath, PressesOnlyActiveInteractableObjects) {
  ButtonWorld w;
  SceneObject* plain = w.Element("Plain", {0, 0}, {0, 0}, {0, 0}, {10, 10}, w.panel);
  plain->AddComponent<Image>();
  EXPECT_TRUE(PressByPath(w.engine(), "Canvas/Panel/Start"));
  EXPECT_EQ(w.clicks, 1);
  struct Case {
    const char* path;
    const char* why;
  };
  // A press by path does not climb from the label to its button, unlike a touch on the label.
  for (const Case& c :
       {Case{"Canvas/Panel/Missing", "missing"}, Case{"Canvas/Panel/Plain", "no button"},
        Case{"Canvas/Panel/Start/Label", "a label"}}) {
    EXPECT_FALSE(PressByPath(w.engine(), c.path)) << c.why;
  }
  w.button->interactable = false;
  EXPECT_FALSE(PressByPath(w.engine(), "Canvas/Panel/Start"));
  w.button->interactable = true;
  // The button is interactable again, so only its inactive parent can refuse this press.
  w.panel->SetActive(false);
  EXPECT_FALSE(PressByPath(w.engine(), "Canvas/Panel/Start"));
  // Still the one click from the first press: the refused ones raised no event.
  EXPECT_EQ(w.clicks, 1);
}

TEST(VisibleTexts, ActiveTextsInDrawingOrder) {
  UiWorld world(800, 600);
  SceneObject* top = world.engine().CreateObject("Top");
  // The higher sorting order puts this canvas's text last, although its object is created before A
  // and B.
  top->AddComponent<Canvas>()->sortingOrder = 2;
  SceneObject* a = world.Element("A", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  a->AddComponent<Text>()->text = "first";
  // B is a child of A, and a parent's text is listed before its children's.
  SceneObject* b = world.Element("B", {0, 0}, {1, 1}, {0, 0}, {0, 0}, a);
  b->AddComponent<Text>()->text = "second";
  SceneObject* hidden = world.Element("Hidden", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  hidden->AddComponent<Text>()->text = "gone";
  hidden->SetActive(false);
  SceneObject* c = world.engine().CreateObject("C", top);
  c->AddComponent<RectTransform>();
  c->AddComponent<Text>()->text = "on top";
  const auto texts = VisibleTexts(world.engine());
  const std::vector<std::pair<std::string, std::string>> expected{
      {"Canvas/A", "first"}, {"Canvas/A/B", "second"}, {"Top/C", "on top"}};
  EXPECT_EQ(texts, expected);
}

// The back key goes to the topmost open panel only, one panel a press; a panel whose
// close is not allowed yet keeps it; with no panel open it does nothing.
TEST(BackKey, ClosesTheTopmostPanelOnly) {
  UiWorld w(800, 600);
  struct Panel {
    SceneObject* object;
    Button* close;
  };
  auto panel = [&](const std::string& name, SceneObject* parent) {
    SceneObject* o = w.Element(name, {0, 0}, {1, 1}, {0, 0}, {0, 0}, parent);
    SceneObject* closeObject = w.Element("Close", {1, 1}, {1, 1}, {-50, -50}, {80, 80}, o);
    auto* close = closeObject->AddComponent<Button>();
    close->onClick.listeners.Subscribe([o] { o->SetActive(false); });
    o->AddComponent<BackKey>()->button = close;
    return Panel{o, close};
  };
  Panel settings = panel("Settings", nullptr);
  Panel language = panel("Language", nullptr);  // later in drawing order: in front
  // A second canvas drawn above the first: an advert over the game.
  SceneObject* overlay = w.engine().CreateObject("Overlay");
  overlay->AddComponent<Canvas>()->sortingOrder = 5;
  Panel advert = panel("Advert", overlay);
  auto back = [&] {
    w.engine().input().InjectKey(kBackKeyName, true);
    w.Frame();
    w.engine().input().InjectKey(kBackKeyName, false);
    w.Frame();
  };

  advert.close->SetInteractable(false);  // its close is not allowed yet
  back();
  EXPECT_TRUE(advert.object->activeSelf());
  EXPECT_TRUE(language.object->activeSelf()) << "an advert's countdown keeps the key";
  advert.close->SetInteractable(true);
  back();
  EXPECT_FALSE(advert.object->activeSelf());
  EXPECT_TRUE(language.object->activeSelf());
  back();
  EXPECT_FALSE(language.object->activeSelf());
  EXPECT_TRUE(settings.object->activeSelf());
  back();
  EXPECT_FALSE(settings.object->activeSelf());
  back();  // nothing open: nothing happens, nothing fails
  // A view built in code answers with its own action.
  SceneObject* popup = w.Element("Popup", {0, 0}, {1, 1}, {0, 0}, {0, 0}, overlay);
  int asked = 0;
  popup->AddComponent<BackKey>()->action = [&] { ++asked; };
  settings.object->SetActive(true);
  back();
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(settings.object->activeSelf());
}

}  // namespace
}  // namespace rampline::engine::ui
