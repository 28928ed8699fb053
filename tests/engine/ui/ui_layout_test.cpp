// Rectangles from anchors, pivots and the canvas scaler at more than one screen
// size, the safe area, and which element a touch lands on.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/RectMask.h"
#include "engine/ui/SafeArea.h"
#include "engine/ui/UiSystem.h"
#include "ui_test_support.h"

namespace rampline::engine::ui {
namespace {

using testing::UiWorld;

void ExpectCorners(const RectTransform& rt, Vec2 lowerLeft, Vec2 upperRight, const char* what) {
  const auto c = rt.GetScreenCorners();
  EXPECT_NEAR(c[0].x, lowerLeft.x, 0.01f) << what;
  EXPECT_NEAR(c[0].y, lowerLeft.y, 0.01f) << what;
  EXPECT_NEAR(c[2].x, upperRight.x, 0.01f) << what;
  EXPECT_NEAR(c[2].y, upperRight.y, 0.01f) << what;
}

// Scale with screen size: width, height, or a blend in log space.
TEST(CanvasScaler, FactorFollowsTheMatchedAxis) {
  struct Case {
    int w, h;
    float match, factor;
  };
  CanvasScaler s;
  s.uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
  s.referenceResolution = {1280.f, 720.f};
  for (const Case& c : {Case{1920, 1080, 0.5f, 1.5f}, Case{720, 1280, 0.f, 0.5625f},
                        Case{720, 1280, 1.f, 1280.f / 720.f},
                        Case{1280, 1440, 0.5f, std::sqrt(2.f)}, Case{0, 0, 0.5f, 1.f}}) {
    s.matchWidthOrHeight = c.match;
    EXPECT_NEAR(s.ComputeScaleFactor(c.w, c.h), c.factor, 1e-4f)
        << c.w << "x" << c.h << " " << c.match;
  }
  s.uiScaleMode = CanvasScaler::ScaleMode::ConstantPixelSize;
  s.scaleFactor = 2.f;
  EXPECT_FLOAT_EQ(s.ComputeScaleFactor(100, 100), 2.f);
}

// The same layout on a 1280x720 and a 1920x1080 screen lands at the same places
// relative to the screen, scaled by 1.5.
TEST(RectTransform, AnchorsAndScalerPlaceElementsAtTwoScreenSizes) {
  struct Case {
    int w, h;
    float k;
  };
  for (const Case& c : {Case{1280, 720, 1.f}, Case{1920, 1080, 1.5f}}) {
    UiWorld world(c.w, c.h);
    world.AddScaler({1280.f, 720.f}, 0.5f);
    const float W = static_cast<float>(c.w), H = static_cast<float>(c.h), k = c.k;
    // Corner badge: top-right anchor and pivot, inset by 10.
    SceneObject* badge =
        world.Element("Badge", {1, 1}, {1, 1}, {-10, -10}, {100, 50}, nullptr, {1, 1});
    // Bottom bar: stretched across, 100 high, 10 in from each side.
    SceneObject* bar = world.Element("Bar", {0, 0}, {1, 0}, {0, 0}, {-20, 100}, nullptr, {0.5f, 0});
    // A child centred in the badge, shifted right.
    SceneObject* dot = world.Element("Dot", {0.5f, 0.5f}, {0.5f, 0.5f}, {10, 0}, {20, 20}, badge);
    // A child stretched over the bar's right half.
    SceneObject* half = world.Element("Half", {0.5f, 0}, {1, 1}, {0, 0}, {0, 0}, bar);

    ExpectCorners(*badge->GetComponent<RectTransform>(), {W - 110 * k, H - 60 * k},
                  {W - 10 * k, H - 10 * k}, "badge");
    ExpectCorners(*bar->GetComponent<RectTransform>(), {10 * k, 0}, {W - 10 * k, 100 * k}, "bar");
    const Vec2 badgeCentre{W - 60 * k, H - 35 * k};
    ExpectCorners(*dot->GetComponent<RectTransform>(), badgeCentre + Vec2(0, -10 * k),
                  badgeCentre + Vec2(20 * k, 10 * k), "dot");
    ExpectCorners(*half->GetComponent<RectTransform>(), {W / 2, 0}, {W - 10 * k, 100 * k}, "half");
    EXPECT_NEAR(bar->GetComponent<RectTransform>()->width(), W / k - 20, 0.01f);
    EXPECT_NEAR(CanvasScaleOf(*dot), k, 1e-5f);
  }
}

TEST(RectTransform, SizeWithCurrentAnchorsAndNativeSize) {
  UiWorld world(800, 600);
  SceneObject* mask =
      world.Element("Mask", {0, 0}, {0, 1}, {0, 0}, {300, -100}, nullptr, {0, 0.5f});
  auto* rt = mask->GetComponent<RectTransform>();
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 150.f);
  rt->SetSizeWithCurrentAnchors(RectTransform::Axis::Vertical, 250.f);
  EXPECT_FLOAT_EQ(rt->width(), 150.f);
  EXPECT_FLOAT_EQ(rt->height(), 250.f);

  auto sprite = std::make_shared<Sprite>();
  sprite->rect = {0, 0, 64, 32};
  auto* image = mask->AddComponent<Image>();
  image->sprite = sprite;
  image->SetNativeSize();
  EXPECT_FLOAT_EQ(rt->width(), 64.f);
  EXPECT_FLOAT_EQ(rt->height(), 32.f);
}

// A filled image covers its fill amount of the rectangle: a share of the width,
// or the sweep round the centre (by angle; on a square each eighth is an eighth of the area).
TEST(Image, FillAmountCoversItsShare) {
  struct Case {
    Image::FillMethod method;
    int origin;
    float amount, area;
  };
  for (const Case& c : {Case{Image::FillMethod::Horizontal, 0, 0.25f, 0.25f},
                        Case{Image::FillMethod::Horizontal, 1, 0.6f, 0.6f},
                        Case{Image::FillMethod::Vertical, 0, 1.f, 1.f},
                        Case{Image::FillMethod::Radial360, 2, 0.125f, 0.125f},
                        Case{Image::FillMethod::Radial360, 0, 0.5f, 0.5f},
                        Case{Image::FillMethod::Radial360, 1, 0.75f, 0.75f},
                        Case{Image::FillMethod::Horizontal, 0, 0.f, 0.f}}) {
    UiWorld world(800, 600);
    auto* image =
        world.Element("Bar", {0, 0}, {0, 0}, {100, 100}, {200, 200})->AddComponent<Image>();
    image->type = Image::Type::Filled;
    image->fillMethod = c.method;
    image->fillOrigin = c.origin;
    image->fillAmount = c.amount;
    const UiDrawList list = BuildDrawList(world.engine());
    float area = 0.f;
    for (size_t i = 0; i + 2 < list.indices.size(); i += 3) {
      const Vec2 a = list.vertices[list.indices[i]].position;
      const Vec2 b = list.vertices[list.indices[i + 1]].position;
      const Vec2 d = list.vertices[list.indices[i + 2]].position;
      area += std::abs((b.x - a.x) * (d.y - a.y) - (d.x - a.x) * (b.y - a.y)) * 0.5f;
    }
    EXPECT_NEAR(area / (200.f * 200.f), c.area, 1e-3f)
        << static_cast<int>(c.method) << " " << c.amount;
  }
}

TEST(SafeArea, FitsTheRectangleInsideTheInsets) {
  UiWorld world(1000, 500);
  world.engine().screen().safeTop = 40.f;
  world.engine().screen().safeLeft = 30.f;
  SceneObject* area = world.Element("Safe", {0, 0}, {1, 1}, {5, 5}, {0, 0});
  area->AddComponent<SafeArea>();
  ExpectCorners(*area->GetComponent<RectTransform>(), {30, 0}, {1000, 460}, "safe");
  // A notch appearing later moves the area at once.
  world.engine().screen().safeBottom = 20.f;
  ExpectCorners(*area->GetComponent<RectTransform>(), {30, 20}, {1000, 460}, "safe after change");
}

// Front to back: the last drawn graphic that takes hits wins; one that does not
// take hits lets the touch through; a rotated element is hit by its turned shape.
TEST(UiRaycast, TopmostHitTargetWins) {
  UiWorld world(800, 600);
  SceneObject* back = world.Element("Back", {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 200});
  back->AddComponent<Image>();
  SceneObject* glass = world.Element("Glass", {0.5f, 0.5f}, {0.5f, 0.5f}, {50, 0}, {100, 100});
  glass->AddComponent<Image>()->raycastTarget = false;
  SceneObject* front = world.Element("Front", {0.5f, 0.5f}, {0.5f, 0.5f}, {-50, 0}, {100, 100});
  front->AddComponent<Image>();
  SceneObject* bar = world.Element("Bar", {0, 0}, {0, 0}, {100, 450}, {200, 20});
  bar->AddComponent<Image>();
  bar->transform().SetLocalEulerAngles({0.f, 0.f, 90.f});

  struct Case {
    Vec2 at;
    SceneObject* hit;
  };
  for (const Case& c : {Case{{350, 300}, front}, Case{{450, 300}, back}, Case{{390, 300}, front},
                        Case{{410, 300}, back}, Case{{20, 20}, nullptr}, Case{{100, 530}, bar},
                        Case{{180, 450}, nullptr}}) {
    EXPECT_EQ(RaycastUi(world.engine(), c.at), c.hit) << c.at.x << "," << c.at.y;
  }
  // An inactive element takes no hits; the one behind gets them.
  front->SetActive(false);
  EXPECT_EQ(RaycastUi(world.engine(), {350, 300}), back);
}

// A mask clips what lies below it, in drawing and in hits; nested masks intersect.
TEST(RectMask, ClipsDrawingAndHitsBelowIt) {
  UiWorld world(800, 600);
  SceneObject* mask = world.Element("Mask", {0, 0}, {0, 0}, {100, 100}, {100, 50}, nullptr, {0, 0});
  mask->AddComponent<RectMask>();
  SceneObject* inner = world.Element("Inner", {0, 0}, {0, 0}, {80, 0}, {100, 100}, mask, {0, 0});
  inner->AddComponent<RectMask>();
  SceneObject* fill = world.Element("Fill", {0, 0}, {0, 0}, {0, 0}, {400, 400}, inner, {0, 0});
  fill->AddComponent<Image>();
  const UiDrawList list = BuildDrawList(world.engine());
  ASSERT_EQ(list.batches.size(), 1u);
  const UiBatch& b = list.batches[0];
  EXPECT_TRUE(b.clip);
  EXPECT_EQ((PixelRect{b.clipX, b.clipY, b.clipW, b.clipH}), (PixelRect{180, 100, 20, 50}));
  EXPECT_EQ(RaycastUi(world.engine(), {190, 120}), fill);
  EXPECT_EQ(RaycastUi(world.engine(), {170, 120}), nullptr);  // inside the outer mask only
  EXPECT_EQ(RaycastUi(world.engine(), {190, 300}), nullptr);  // under the image, outside both
}

TEST(UiRaycast, HigherSortingOrderCanvasIsInFront) {
  UiWorld world(800, 600);
  SceneObject* low = world.Element("Low", {0, 0}, {1, 1}, {0, 0}, {0, 0});
  low->AddComponent<Image>();
  SceneObject* overlay = world.engine().CreateObject("Overlay");
  // Created first in the hierarchy but sorted above.
  overlay->AddComponent<Canvas>()->sortingOrder = 5;
  world.canvas().sortingOrder = 1;
  SceneObject* popup = world.engine().CreateObject("Popup", overlay);
  auto* rt = popup->AddComponent<RectTransform>();
  rt->sizeDelta = {100, 100};
  rt->anchorMin = rt->anchorMax = {0.5f, 0.5f};
  popup->AddComponent<Image>();
  EXPECT_EQ(RaycastUi(world.engine(), {400, 300}), popup);
  EXPECT_EQ(RaycastUi(world.engine(), {10, 10}), low);
  overlay->GetComponent<Canvas>()->sortingOrder = 0;
  EXPECT_EQ(RaycastUi(world.engine(), {400, 300}), low);
}

}  // namespace
}  // namespace rampline::engine::ui
