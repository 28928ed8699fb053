// The top bar below a display cutout, and an icon centred with its label.
#include <gtest/gtest.h>

#include <functional>

#include "game/ui/settings/IconWithTextCenter.h"
#include "platform/BannerArea.h"
#include "platform/TestAdNetwork.h"
#include "game/ui/settings/TopUINotchScript.h"
#include "ui_test_support.h"

namespace rampline::game::uitest {
namespace {

class ScreenEdgesTest : public UiTest {
 protected:
  // One canvas at `scale` with `children`, loaded and through its first frame.
  void LoadCanvas(float scale, Json children) {
    Json canvas = {
        {"name", "Canvas"},
        {"components",
         Json::array({{{"type", "Canvas"}}, {{"type", "CanvasScaler"}, {"scaleFactor", scale}}})},
        {"children", std::move(children)}};
    Write("scenes/Edges.json", Json{{"objects", Json::array({canvas})}});
    ASSERT_TRUE(engine->LoadSceneNow("Edges"));
    Frame();
  }
  engine::ui::RectTransform* Rect(const std::string& path) {
    engine::SceneObject* o = engine->FindByPath("Canvas/" + path);
    return o ? o->GetComponent<engine::ui::RectTransform>() : nullptr;
  }
};

Json TopBar() {
  return {{"name", "TopBar"},
          {"components", Json::array({{{"type", "RectTransform"},
                                       {"anchorMin", {0, 1}},
                                       {"anchorMax", {1, 1}},
                                       {"pivot", {0.5, 1}},
                                       {"anchoredPosition", {0, -50}},
                                       {"sizeDelta", {0, 200}}},
                                      {{"type", "TopUINotchScript"}}})}};
}

TEST_F(ScreenEdgesTest, TopBarClearsTheCutoutBandInCanvasUnits) {
  struct Case {
    float band;       // screen pixels, from the start
    float scale;      // canvas scale factor
    float laterBand;  // band after a few frames (a rotation, a changed setting)
    float y, laterY;  // the bar's anchored y
  };
  const Case cases[] = {
      {0.f, 1.f, 0.f, -50.f, -50.f},      // no cutout: the bar stays where it was authored
      {80.f, 1.f, 80.f, -130.f, -130.f},  // a band at scale 1: down by the band
      {80.f, 2.f, 80.f, -90.f, -90.f},    // at scale 2 the band is half as many canvas units
      {0.f, 2.f, 60.f, -50.f, -80.f},     // a band appearing while running
      {60.f, 1.f, 0.f, -110.f, -50.f},    // and going away again
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.band << " px at scale " << c.scale << " then " << c.laterBand);
    MakeEngine();
    engine->screen().safeTop = c.band;
    LoadCanvas(c.scale, Json::array({TopBar()}));
    auto* notch = engine->FindObjectOfType<TopUINotchScript>();
    ASSERT_NE(notch, nullptr);
    EXPECT_FLOAT_EQ(notch->diff, c.band);
    EXPECT_FLOAT_EQ(Rect("TopBar")->anchoredPosition.y, c.y);
    engine->screen().safeTop = c.laterBand;
    for (int i = 0; i < 3; ++i) Frame();  // moved once, not once a frame
    EXPECT_FLOAT_EQ(notch->diff, c.laterBand);
    EXPECT_FLOAT_EQ(Rect("TopBar")->anchoredPosition.y, c.laterY);
  }
}

TEST_F(UiTest, ShippedTopBarMovesBelowTheBand) {
  // The level UI is 1080 canvas units wide on a portrait phone (scaled by width) and
  // 1920 tall on a landscape screen (scaled by height).
  struct Case {
    int width, height;
    float scale;
  };
  for (const Case& c : {Case{540, 960, 540.f / 1080.f}, Case{1280, 720, 720.f / 1920.f}}) {
    SCOPED_TRACE(c.width);
    MakeEngine();
    engine->screen().width = c.width;
    engine->screen().height = c.height;
    engine->screen().safeTop = 60.f;
    LoadUi();
    auto* settings = Find("Menu/SettingsButton")->GetComponent<engine::ui::RectTransform>();
    EXPECT_NEAR(settings->anchoredPosition.y, -90.f - 60.f / c.scale, 1e-3f);
    // Below the cutout on screen: its top edge is under the band.
    EXPECT_LE(settings->GetScreenCorners()[1].y, static_cast<float>(c.height) - 60.f + 1e-3f);
  }
}

Json IconAndLabel(bool iconOnRight, const std::string& label) {
  const Json pivot = iconOnRight ? Json{1, 0.5} : Json{0, 0.5};
  Json labelObject = {
      {"name", "Label"},
      {"id", "label"},
      {"components",
       Json::array({{{"type", "RectTransform"}, {"pivot", pivot}, {"sizeDelta", {400, 80}}},
                    {{"type", "Text"},
                     {"text", label},
                     {"font", "fonts/DejaVuSans-Bold.ttf"},
                     {"fontSize", 40},
                     {"wrapping", false}}})}};
  Json icon = {{"name", "Icon"},
               {"components",
                Json::array({{{"type", "RectTransform"}, {"pivot", pivot}, {"sizeDelta", {90, 90}}},
                             {{"type", "IconWithTextCenter"},
                              {"centerPosition", 100},
                              {"iconOnRight", iconOnRight},
                              {"Text", "label"}}})}};
  return Json::array({icon, labelObject});
}

TEST_F(ScreenEdgesTest, IconAndLabelCentreAsOneGroup) {
  struct Case {
    bool iconOnRight;
    const char* label;
  };
  for (const Case& c : {Case{false, "1234"}, Case{true, "1234"}, Case{false, ""}, Case{true, ""}}) {
    SCOPED_TRACE(testing::Message() << c.iconOnRight << " '" << c.label << "'");
    MakeEngine();
    LoadCanvas(1.f, IconAndLabel(c.iconOnRight, c.label));
    auto* centre = engine->FindObjectOfType<IconWithTextCenter>();
    ASSERT_NE(centre, nullptr);
    const float width =
        engine->FindByPath("Canvas/Label")->GetComponent<engine::ui::Text>()->preferredWidth();
    EXPECT_EQ(*c.label == '\0', width == 0.f);
    EXPECT_FLOAT_EQ(centre->TextWidth, width);
    const float half = (90.f + 30.f + width) / 2.f;
    const float iconX = Rect("Icon")->anchoredPosition.x,
                labelX = Rect("Label")->anchoredPosition.x;
    if (c.iconOnRight) {
      EXPECT_FLOAT_EQ(iconX, 100.f + half);
      EXPECT_FLOAT_EQ(labelX, 100.f + half - 90.f - 30.f);
    } else {
      EXPECT_FLOAT_EQ(iconX, 100.f - half);
      EXPECT_FLOAT_EQ(labelX, 100.f - half + 90.f + 30.f);
    }
    // The group's outer edges lie the same distance either side of the centre.
    const float left = c.iconOnRight ? labelX - width : iconX;
    const float right = c.iconOnRight ? iconX : labelX + width;
    EXPECT_NEAR(100.f - left, right - 100.f, 1e-3f);
  }
}

TEST_F(ScreenEdgesTest, ANewTextRecentresOnTheNextFrame) {
  MakeEngine();
  LoadCanvas(1.f, IconAndLabel(false, "TARGET"));
  auto* text = engine->FindByPath("Canvas/Label")->GetComponent<engine::ui::Text>();
  const float before = Rect("Icon")->anchoredPosition.x;
  // What a language change does to a localized label.
  text->SetText("NUTZUNGSBEDINGUNGEN");
  const float wider = text->preferredWidth();
  ASSERT_GT(wider, 0.f);
  Frame();
  EXPECT_FLOAT_EQ(Rect("Icon")->anchoredPosition.x, 100.f - (90.f + 30.f + wider) / 2.f);
  EXPECT_LT(Rect("Icon")->anchoredPosition.x, before);
  EXPECT_FLOAT_EQ(Rect("Label")->anchoredPosition.x, Rect("Icon")->anchoredPosition.x + 120.f);
}

// A banner advert along the bottom never lies on the upgrade cards or the boost bar (they
// rise above it while it shows, and come back down after), and the menu's square keeps
// clear of the cards and their badges, on a portrait phone and a landscape screen.
TEST_F(UiTest, BannersNeverCoverTheCardsOrTheBoostBarAndTheSquareClearsTheCards) {
  struct Span {
    float bottom = 1e9f, top = -1e9f;
  };
  auto span = [&](const std::string& path) {
    Span s;
    engine::SceneObject* root = Find(path);
    std::function<void(engine::SceneObject&)> visit = [&](engine::SceneObject& o) {
      if (auto* rect = o.GetComponent<engine::ui::RectTransform>(); rect && o.activeSelf()) {
        for (const engine::Vec2& c : rect->GetScreenCorners()) {
          s.bottom = std::min(s.bottom, c.y);
          s.top = std::max(s.top, c.y);
        }
        for (const auto& child : o.children()) visit(*child);
      }
    };
    visit(*root);
    return s;
  };
  for (const auto& [width, height] : {std::pair{540, 960}, std::pair{1280, 720}}) {
    SCOPED_TRACE(width);
    MakeEngine({{"Attempt", 1}});
    engine->screen().width = width;
    engine->screen().height = height;
    auto& network = platform::TestAdNetwork::Install(
        *engine, platform::TestAdNetworkSettings::FromJson({{"banner", {{"loadDelay", 0.0}}}}));
    network.Init("key");
    LoadUi();
    // Shown as during a run, and as when the square has a creative.
    Find("Hud/TurboBar")->SetActive(true);
    Find("Menu/CrossPromoFrame")->SetActive(true);
    const Span cardsAlone = span("Menu/BottomBar");
    network.LoadBanner(platform::BannerSize::Smart, platform::BannerPosition::Bottom);
    Frame();
    network.DisplayBanner();
    Frame();
    Frame();
    const float bannerTop = platform::BannerTopPixels(*engine);
    ASSERT_GT(bannerTop, 0.f);
    const Span cards = span("Menu/BottomBar");
    EXPECT_GE(cards.bottom, bannerTop);
    EXPECT_GE(span("Hud/TurboBar").bottom, bannerTop);
    EXPECT_GT(span("Menu/CrossPromoFrame").bottom, cards.top);
    network.HideBanner();
    Frame();
    EXPECT_FLOAT_EQ(span("Menu/BottomBar").bottom, cardsAlone.bottom) << "back down with the banner gone";
    EXPECT_GT(span("Menu/CrossPromoFrame").bottom, cardsAlone.top);
    EXPECT_LT(span("Menu/CrossPromoFrame").top, span("Menu/TapToStart").bottom);
  }
}

// The end screen's bubble at either end of the bar (nothing passed, every obstacle
// passed) stays on a portrait phone's screen with its icon.
TEST_F(UiTest, TheEndScreensBubbleStaysOnAPortraitScreen) {
  for (int passed : {0, 9}) {
    SCOPED_TRACE(passed);
    MakeEngine();
    engine->screen().width = 540;
    engine->screen().height = 960;
    LoadUi();
    ui->ShowEndScreen(0, false, 100, 20, 0, passed, 9);
    Frame();
    for (const char* part : {"EndScreen/ProgressBar/Dymek", "EndScreen/ProgressBar/Dymek/Przeszkoda"}) {
      for (const engine::Vec2& c : Find(part)->GetComponent<engine::ui::RectTransform>()->GetScreenCorners()) {
        EXPECT_GE(c.x, 0.f) << part;
        EXPECT_LE(c.x, 540.f) << part;
      }
    }
  }
}

}  // namespace
}  // namespace rampline::game::uitest
