// The upgrade-progress bar with a car at its end (nothing in the game creates it;
// its scene calls CreateBars and then UpdateBars).
#include "game/ui/UnlockBarScript.h"
#include "platform/UrlOpener.h"
#include "ui_test_support.h"

namespace rampline::game::uitest {
namespace {

// Fixture for a scene built from JSON at run time: a canvas carrying the bar script, an empty Bars
// object for the segments and a Next list. MakeEngine has to run before Load, which uses the
// engine.
class UnlockBarTest : public UiTest {
 protected:
  // Writes the scene, loads it and runs one frame before looking the script up. The load check is
  // non-fatal, so a failed load still reaches the return, and a caller should test the pointer
  // before use.
  UnlockBarScript* Load() {
    // The names "bars" and "next" refer to the id fields of the objects below, and "next/Car" is a
    // path beneath such an id. _spriteId 1 picks the second CarVariants entry, which is why both
    // tests expect car_1. The four textures use differently named sprites, so a segment's state
    // can be read from its sprite name.
    Json bar = {{"type", "UnlockBarScript"},
                {"upgradesBarObject", "bars"},
                {"nextLevelList", "next"},
                {"_nextLevelCarImage", "next/Car"},
                {"_nextLevelButton", "next/Button"},
                {"CarVariants", Json::array({"sprites/ui#car_0", "sprites/ui#car_1"})},
                {"_spriteId", 1},
                {"textureON", "sprites/ui#bar"},
                {"textureOFF", "sprites/ui#marker"},
                {"textureSemiFilled", "sprites/ui#circle"},
                {"textureFilling", "sprites/ui#button"}};
    Json rt = {{"type", "RectTransform"}};
    // Next starts inactive so that the last step of the update test can see it switched on. The
    // button's width of 300 feeds the layout numbers checked there.
    Json objects = Json::array(
        {{{"name", "Canvas"},
          {"components", Json::array({{{"type", "Canvas"}}, bar})},
          {"children",
           Json::array({{{"name", "Bars"}, {"id", "bars"}, {"components", {rt}}},
                        {{"name", "Next"},
                         {"id", "next"},
                         {"active", false},
                         {"components", {rt}},
                         {"children",
                          Json::array({{{"name", "Car"}, {"components", {rt, {{"type", "Image"}}}}},
                                       {{"name", "Button"},
                                        {"components",
                                         {{{"type", "RectTransform"},
                                           {"sizeDelta", {300, 120}}}}}}})}}})}}});
    Write("scenes/Bar.json", Json{{"objects", objects}});
    EXPECT_TRUE(engine->LoadSceneNow("Bar"));
    Frame();
    return engine->FindObjectOfType<UnlockBarScript>();
  }
  static float XOf(engine::ui::Image* image) { return image->rectTransform()->anchoredPosition.x; }
};

// With 2.5, segments 0 and 1 are lit, segment 2 is the partial one and 3 to 19 stay markers.
TEST_F(UnlockBarTest, CreateBarsLightsWholeSegmentsAndFillsThePartOne) {
  MakeEngine();
  UnlockBarScript* bar = Load();
  ASSERT_NE(bar, nullptr);
  bar->CreateBars(2.5f);
  ASSERT_EQ(bar->bars().size(), 20u);
  for (int i = 0; i < 20; ++i) {
    engine::ui::Image* segment = bar->bars()[static_cast<size_t>(i)].get();
    EXPECT_EQ(segment->sceneObject().name(), "bar" + std::to_string(i));
    EXPECT_FLOAT_EQ(XOf(segment), 46.f * static_cast<float>(i) - 584.f);
    const std::string expected = i < 2 ? "bar" : i == 2 ? "circle" : "marker";
    EXPECT_EQ(segment->sprite->name, expected) << i;
  }
  // This is the index of the first segment not yet fully lit, and the next UpdateBars continues
  // from it.
  EXPECT_EQ(bar->_nextToLightUp, 2);
  engine::ui::Image* fill = bar->fillOverlay();
  ASSERT_TRUE(fill->sceneObject().activeSelf());
  const float fillWidth = fill->sprite->size().x;
  // The overlay belongs to segment 2, whose x is 92 - 584 = -492, and sits half a fill sprite to
  // the left of it. Its width is the fraction left over, 2.5 - 2 = 0.5, of the sprite's width.
  EXPECT_FLOAT_EQ(XOf(fill), 46.f * 2.f - 584.f - fillWidth / 2.f);
  EXPECT_FLOAT_EQ(fill->rectTransform()->width(), 0.5f * fillWidth);
  engine::SceneObject* car = engine->FindByPath("Canvas/Bars/CarImage");
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(car->GetComponent<engine::ui::Image>()->sprite->name, "car_1");
}

// The stored levels add up to 2 + 1 + 1 = 4 upgrades, while the bar is created at 2, so two calls
// are needed to catch up.
TEST_F(UnlockBarTest, UpdateBarsAdvancesOneSegmentPerCallAndEndsInTheNextLevelList) {
  // Stage 0 needs 20 upgrades for the whole bar: one upgrade is one segment.
  MakeEngine({{"TiresLevel", 2}, {"PowerLevel", 1}, {"CashBonusLevel", 1}});
  UnlockBarScript* bar = Load();
  bar->CreateBars(2.f);
  EXPECT_EQ(bar->GetTotalUpgradeCount(), 4);
  EXPECT_EQ(bar->UpgradesToNextLevel(), 20);
  bar->UpdateBars();  // a = 4: segment 2 lights, and the overlay covers one more
  EXPECT_EQ(bar->bars()[2]->sprite->name, "bar");
  EXPECT_EQ(bar->bars()[3]->sprite->name, "circle");
  EXPECT_EQ(bar->_nextToLightUp, 3);
  EXPECT_TRUE(bar->fillOverlay()->sceneObject().activeSelf());
  bar->UpdateBars();  // segment 3 lights; nothing partial is left
  EXPECT_EQ(bar->bars()[3]->sprite->name, "bar");
  EXPECT_FALSE(bar->fillOverlay()->sceneObject().activeSelf());

  // The total becomes 20 + 1 + 1 = 22, past the 20 needed. The next call reads the store again and
  // switches to the list at once, without lighting the remaining segments one call at a time.
  engine->prefs().SetInt("TiresLevel", 20);
  bar->UpdateBars();
  EXPECT_FALSE(engine->FindByPath("Canvas/Bars")->activeSelf());
  EXPECT_TRUE(engine->FindByPath("Canvas/Next")->activeSelf());
  auto* picture = engine->FindByPath("Canvas/Next/Car")->GetComponent<engine::ui::Image>();
  EXPECT_EQ(picture->sprite->name, "car_1");
  // Picture and button form one centred row: 192 + 50 + 300 = 542 wide, from -271 to 271. The
  // picture's centre is then -271 + 96 = -175 and the button's 271 - 150 = 121.
  EXPECT_FLOAT_EQ(picture->rectTransform()->anchoredPosition.x, -(300.f + 50.f) / 2.f);
  EXPECT_FLOAT_EQ(bar->_nextLevelButton->anchoredPosition.x, (192.f + 50.f) / 2.f);
}

TEST(UrlOpener, OnlyStoreAndWebLinksAreOpened) {
  using platform::UrlScheme;
  // The scheme matches in any letter case, but it must open the string and have something after
  // it. A space or line break further on makes an otherwise good link unsupported.
  const std::pair<const char*, UrlScheme> cases[] = {
      {"market://details?id=com.x", UrlScheme::Market},
      {"MARKET://details?id=com.x", UrlScheme::Market},
      {"http://example.org/a", UrlScheme::Http},
      {"https://example.org/a?b=c", UrlScheme::Https},
      {"https://", UrlScheme::Unsupported},
      {"file:///etc/passwd", UrlScheme::Unsupported},
      {"javascript:alert(1)", UrlScheme::Unsupported},
      {"https://example.org/a b", UrlScheme::Unsupported},
      {"https://example.org/\n--version", UrlScheme::Unsupported},
      {"", UrlScheme::Unsupported},
      {"-https://x", UrlScheme::Unsupported},
  };
  for (const auto& [url, scheme] : cases) EXPECT_EQ(platform::ClassifyUrl(url), scheme) << url;
  // A refused link never reaches the installed opener.
  struct Counting : platform::IUrlOpener {
    // The installed opener is owned by the platform, so the count lives in the test and is reached
    // through a pointer.
    int* calls;
    explicit Counting(int* c) : calls(c) {}
    bool OpenUrl(const std::string&) override { return ++*calls, true; }
  };
  int calls = 0;
  auto previous = platform::SetUrlOpener(std::make_unique<Counting>(&calls));
  EXPECT_FALSE(platform::OpenUrl("file:///etc/passwd"));
  EXPECT_TRUE(platform::OpenUrl("market://details?id=com.x"));
  EXPECT_EQ(calls, 1);
  // The counting opener is taken out while its counter still exists; left installed, it would
  // write through a dangling pointer on a later open.
  platform::SetUrlOpener(nullptr);
  // The desktop opener only logs store links, and refuses the rest by itself too.
  platform::DesktopUrlOpener desktop;
  EXPECT_TRUE(desktop.OpenUrl("market://details?id=com.x"));
  EXPECT_FALSE(desktop.OpenUrl("ftp://example.org"));
}

}  // namespace
}  // namespace rampline::game::uitest
