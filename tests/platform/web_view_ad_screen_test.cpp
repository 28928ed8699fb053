// The web-view adverts drawn on the screen: a page shows its picture or video fitted to
// the canvas, reports its click and close, a rewarded page grants only after its
// countdown, a headless page closes by itself; banners show, click, are overridden, hide
// and unload; every creative that cannot be shown is a failure to show, with a log line.
#include "platform/WebViewAdScreen.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/render/TextureLoader.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Image.h"
#include "engine/ui/Ui.h"
#include "engine/video/VideoPlayer.h"
#include "platform/WebViewAdViews.h"
#include "support/UniqueTempDir.h"

namespace rampline::platform {
namespace {

using PageKind = WebViewAdScreen::PageKind;

// Every event the views report, as "<operation> <id>" (proxies), "action <id> <event>"
// (the banner's callback) or "listener <id> <event> <data>" (rewarded).
std::vector<std::string> events;

// Writes into the same list as the two callbacks set by ScreenWorld, so one comparison of `events`
// checks the order across proxies, banner and rewarded reports, and that nothing extra arrived.
class RecordingListener final : public IWebViewAdEventListener {
 public:
  void OnAdEventReceived(const std::string& adId, const std::string& eventId,
                         const std::string& data) override {
    events.push_back("listener " + adId + " " + eventId + " " + data);
  }
};

// Holds one engine with the UI and the advert screen installed, the hooks that fill `events`, and
// a temporary directory for creatives. The hooks and `events` are shared by the process, so keep
// only one world alive at a time: a second one would clear the list, and its destructor would take
// the hooks away from the first.
class ScreenWorld {
 public:
  // The first setting is the rewarded countdown in seconds, the second lets a page close by
  // itself. The default of 2.0 and false gives a page that stays until it is closed.
  explicit ScreenWorld(WebViewAdScreen::Settings settings = {2.0, false}) {
    // The list outlives each world, and the tests compare all of it, so entries from an earlier
    // test or loop pass have to go first.
    events.clear();
    SetWebViewEventSink([](const std::string&, const std::string& operation, const std::string& id) {
      events.push_back(operation + " " + id);
    });
    SetBannerAdAction([](const std::string& id, const std::string& event, const std::string&) {
      events.push_back("action " + id + " " + event);
    });
    engine::EngineConfig config;
    config.prefs = engine::MakeMemoryPreferenceStore();
    engine_ = std::make_unique<engine::Engine>(std::move(config));
    engine::ui::InstallUi(*engine_);  // the back key reaches the page through the UI
    screen_ = &WebViewAdScreen::Install(*engine_, settings);
    host_ = File("host.html", "<html></html>");
    // The handler captures `this`, so the token is kept and given back in the destructor. `rfind`
    // with position 0 matches only at the start of the message, which makes this a prefix test.
    logToken_ = engine::EngineLog::Subscribe([this](const engine::LogEntry& entry) {
      if (entry.message.rfind("web view: cannot show", 0) == 0) ++failureLines;
    });
  }
  // The log handler goes first because it writes to a member of this object. The event hooks stay
  // until the engine has shut down, so a report made during shutdown still has somewhere to go,
  // and are then emptied for the next world.
  ~ScreenWorld() {
    engine::EngineLog::Unsubscribe(logToken_);
    engine_->Shutdown();
    SetWebViewEventSink({});
    SetBannerAdAction({});
  }

  engine::Engine& engine() { return *engine_; }
  WebViewAdScreen& screen() { return *screen_; }
  const std::string& host() const { return host_; }

  // The stream is a temporary, so it is flushed and closed at the end of that statement, before
  // the path is handed to whoever reads the file.
  std::string File(const std::string& name, const std::string& bytes) {
    const auto path = dir_.path() / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }
  // Four bytes per pixel, all 200: a 64 x 32 picture takes 8192 bytes. A failed write marks the
  // test as failed but does not stop it, and the path is returned all the same.
  std::string Picture(const std::string& name, int width, int height) {
    const auto path = (dir_.path() / name).string();
    EXPECT_TRUE(engine::render::WritePng(path, width, height, std::vector<uint8_t>(width * height * 4, 200)));
    return path;
  }
  // The inner pair starts with a string, so the library builds an object with one key rather than
  // an array. Going through `dump` also escapes characters in the path that JSON would not accept
  // raw.
  static std::string Content(const std::string& creative) {
    return nlohmann::json{{"$asset_path_0$", creative}}.dump();
  }
  // Time is counted in fixed steps of 1/60 s, rounded to the nearest frame: 0.1 gives 6 frames and
  // 2.5 gives 150. At least one frame runs, even for 0.
  void RunSeconds(double seconds) {
    const int frames = std::max(1, static_cast<int>(seconds * 60.0 + 0.5));
    for (int i = 0; i < frames; ++i) engine_->RunFrame(1.0 / 60.0);
  }
  // Null when the object or its component is missing, so tests assert on the result before they
  // read the texture.
  engine::ui::RawImage* PageImage() {
    auto* object = engine_->FindByPath("CrossPromoWebViews/Page/Creative");
    return object ? object->GetComponent<engine::ui::RawImage>() : nullptr;
  }
  // A missing object counts as inactive, so a false result does not tell a hidden object from one
  // that was never created.
  bool Active(const char* path) {
    auto* object = engine_->FindByPath(path);
    return object && object->activeInHierarchy();
  }

  int failureLines = 0;

 private:
  // Declared before the engine so that it is destroyed after it: the creatives stay on disk for as
  // long as the engine exists.
  testing::UniqueTempDir dir_{"rampline-webview-screen"};
  std::unique_ptr<engine::Engine> engine_;
  // Points at what `Install` returned. The world does not own it and never deletes it.
  WebViewAdScreen* screen_ = nullptr;
  std::string host_;
  int logToken_ = 0;
};

TEST(WebViewAdScreenTest, InterstitialShowsItsPictureAndReportsClickAndClose) {
  ScreenWorld world;
  const std::string picture = world.Picture("wide.png", 64, 32);
  ShowInterstitial("ad-1", world.host(), ScreenWorld::Content(picture));
  world.RunSeconds(0.1);
  EXPECT_EQ(events, std::vector<std::string>{"OnAdShown ad-1"});
  ASSERT_TRUE(world.Active("CrossPromoWebViews/Page"));
  auto* image = world.PageImage();
  ASSERT_TRUE(image && image->texture);
  EXPECT_EQ(image->texture->width, 64);
  // The picture is 64 x 32, so any fitted size must keep the ratio of 2, whatever the canvas
  // measures.
  const auto size = image->sceneObject().GetComponent<engine::ui::RectTransform>()->sizeDelta;
  EXPECT_NEAR(size.x / size.y, 2.f, 0.01f) << "fitted, not stretched";
  EXPECT_EQ(world.screen().State()["page"]["creative"], picture);

  // Five seconds is well past the 2.0 in the settings, so a page that closed on the countdown
  // alone would be gone by now.
  world.RunSeconds(5.0);
  EXPECT_TRUE(world.screen().pageShown()) << "in a window the page waits for the player";
  // Repeats the id of the page already on screen. The list must stay as it was, with neither a
  // hide nor a second show.
  ShowInterstitial("ad-1", world.host(), ScreenWorld::Content(picture));
  world.RunSeconds(0.1);
  EXPECT_EQ(events, std::vector<std::string>{"OnAdShown ad-1"}) << "shown again: no change";
  ASSERT_TRUE(engine::ui::PressByPath(world.engine(), "CrossPromoWebViews/Page/Creative"));
  ASSERT_TRUE(engine::ui::PressByPath(world.engine(), "CrossPromoWebViews/Page/Close"));
  world.RunSeconds(0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"OnAdShown ad-1", "OnAdClicked ad-1", "OnAdHidden ad-1"}));
  EXPECT_FALSE(world.Active("CrossPromoWebViews/Page"));
  // A button under a closed page can no longer be pressed, so a late press cannot report a second
  // close.
  EXPECT_FALSE(engine::ui::PressByPath(world.engine(), "CrossPromoWebViews/Page/Close"));
  EXPECT_TRUE(world.screen().State()["page"].is_null());
}

// A page hides the game: opaque, marked as an advert, the creative as wide as the screen,
// the app's name from the display content and an install button that clicks as the
// creative does; the back key closes it. On a landscape screen the creative is fitted
// by the height left above the bar instead.
TEST(WebViewAdScreenTest, PageFillsTheScreenWithTheAppsNameAndAnInstallButton) {
  struct Case {
    int width, height;
    float creativeWidth;  // canvas units, 1080 x 1920 matched half by width, half by height
  };
  // A square creative: on 540x960 the canvas is 1080 x 1920 and the width binds; on
  // 1280x720 the canvas is sqrt(1080*1920/(1280*720)) = 1.5 times the screen, 1920 x
  // 1080 units, and 72% of the height (777.6) binds.
  for (const Case& c : {Case{540, 960, 1080.f}, Case{1280, 720, 1080.f * 0.72f}}) {
    SCOPED_TRACE(c.width);
    ScreenWorld world;
    // The size changes after the UI and the screen were installed, so the page has to be laid out
    // from the size at the time it is shown, not the one at install.
    world.engine().screen().width = c.width;
    world.engine().screen().height = c.height;
    const nlohmann::json content = {{"$asset_path_0$", world.Picture("square.png", 32, 32)},
                                    {"$app_name$", "Promo 2"}};
    ShowInterstitial("ad-2", world.host(), content.dump());
    world.RunSeconds(0.1);
    ASSERT_TRUE(world.Active("CrossPromoWebViews/Page"));
    EXPECT_EQ(world.engine().FindByPath("CrossPromoWebViews/Page")->GetComponent<engine::ui::Image>()->color.a,
              1.f);
    auto text = [&](const char* path) {
      auto* object = world.engine().FindByPath(path);
      auto* t = object ? object->GetComponent<engine::ui::Text>() : nullptr;
      return t ? t->text : std::string("<none>");
    };
    EXPECT_EQ(text("CrossPromoWebViews/Page/AdBadge/Label"), "AD");
    EXPECT_EQ(text("CrossPromoWebViews/Page/AppName"), "Promo 2");
    EXPECT_EQ(text("CrossPromoWebViews/Page/Install/Label"), "INSTALL");
    const auto size = world.PageImage()->sceneObject().GetComponent<engine::ui::RectTransform>()->sizeDelta;
    EXPECT_NEAR(size.x, c.creativeWidth, 0.5f);
    EXPECT_NEAR(size.y, c.creativeWidth, 0.5f);
    // Turned the other way (a resized window, F11): fitted again to the new screen.
    world.engine().screen().width = c.height;
    world.engine().screen().height = c.width;
    world.RunSeconds(0.1);
    const float turned = world.PageImage()->sceneObject().GetComponent<engine::ui::RectTransform>()->sizeDelta.x;
    // Turning 540 x 960 gives 960 x 540, a canvas scale of sqrt(1080*1920/(960*540)) = 2 and so
    // 1920 x 1080 units, where the height binds at 777.6. Turning 1280 x 720 gives 720 x 1280, a
    // scale of 1.5 and 1080 x 1920 units, where the width binds at 1080.
    EXPECT_NEAR(turned, c.width < c.height ? 1080.f * 0.72f : 1080.f, 0.5f);
    // The click must leave the page open: the hide that follows it in the list comes from the key.
    ASSERT_TRUE(engine::ui::PressByPath(world.engine(), "CrossPromoWebViews/Page/Install"));
    world.engine().input().InjectKey("escape", true);
    world.RunSeconds(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"OnAdShown ad-2", "OnAdClicked ad-2", "OnAdHidden ad-2"}));
    EXPECT_FALSE(world.Active("CrossPromoWebViews/Page"));
  }
}

TEST(WebViewAdScreenTest, RewardedGrantsOnlyOnceItsCountdownHasRun) {
  struct Case {
    const char* name;
    bool endsAlone;
    double closeAfter;  // seconds before the close button is pressed; < 0: no press
    const char* hiddenData;
  };
  const Case cases[] = {
      {"closed early", false, 1.0, "false"},
      {"closed after the countdown", false, 2.5, "true"},
      {"headless, ending alone", true, -1, "true"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenWorld world({2.0, c.endsAlone});
    // The test keeps no reference to the listener, so the screen has to hold it until the hidden
    // event has been delivered.
    ShowRewarded("rw", world.host(), ScreenWorld::Content(world.Picture("r.png", 32, 32)),
                 std::make_shared<RecordingListener>());
    if (c.closeAfter >= 0) {
      world.RunSeconds(c.closeAfter);
      ASSERT_TRUE(engine::ui::PressByPath(world.engine(), "CrossPromoWebViews/Page/Close"));
    }
    // For the headless case these 150 frames outlast the 2 second countdown, so the page can end.
    // For the closed cases they show that no late grant or second hidden event follows.
    world.RunSeconds(2.5);
    // The grant travels as the data of the hidden event: closing at 1.0 s gives "false", at 2.5 s
    // "true". Nothing from the proxies appears, since rewarded pages report to their listener
    // only.
    EXPECT_EQ(events, (std::vector<std::string>{"listener rw shown true",
                                                std::string("listener rw hidden ") + c.hiddenData}));
  }
}

TEST(WebViewAdScreenTest, ACreativeThatCannotBeShownFailsToShow) {
  struct Case {
    const char* name;
    // A function rather than a string, because some cases write their file into the world's
    // directory, and the world is made inside the loop.
    std::string (*content)(ScreenWorld&);
    bool hostMissing = false;
  };
  const Case cases[] = {
      {"no creative named", [](ScreenWorld&) { return std::string("{\"other\": 1}"); }},
      {"not JSON", [](ScreenWorld&) { return std::string("{$asset_path_0$"); }},
      {"creative missing", [](ScreenWorld&) { return ScreenWorld::Content("/nonexistent/c.png"); }},
      {"not a picture", [](ScreenWorld& w) { return ScreenWorld::Content(w.File("c.png", "nope")); }},
      {"not a video", [](ScreenWorld& w) { return ScreenWorld::Content(w.File("c.mp4", "nope")); }},
      {"host page missing", [](ScreenWorld& w) { return ScreenWorld::Content(w.Picture("c.png", 8, 8)); },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenWorld world;
    const std::string content = c.content(world);
    const std::string host = c.hostMissing ? "/nonexistent/host.html" : world.host();
    // The same input goes through all three kinds of advert, and each must report failure in its
    // own form, in the order of the calls.
    ShowInterstitial("i", host, content);
    ShowRewarded("r", host, content, std::make_shared<RecordingListener>());
    ShowBanner("b", host, content);
    world.RunSeconds(0.1);
    EXPECT_EQ(events, (std::vector<std::string>{"OnAdFailedToShow i", "listener r shown false",
                                                "OnBannerFailedToShow b"}));
    // One line for each of the three requests. The counter starts at 0 in each pass because the
    // world is new.
    EXPECT_EQ(world.failureLines, 3);
    EXPECT_FALSE(world.screen().pageShown());
    EXPECT_FALSE(world.Active("CrossPromoWebViews/SafeArea/Banner"));
  }
}

TEST(WebViewAdScreenTest, BannerShowsClicksIsOverriddenHidesAndUnloads) {
  ScreenWorld world;
  const std::string content = ScreenWorld::Content(world.Picture("banner.png", 320, 50));
  ShowBanner("b1", world.host(), content);
  world.RunSeconds(0.1);
  ASSERT_TRUE(world.Active("CrossPromoWebViews/SafeArea/Banner"));
  ASSERT_TRUE(engine::ui::PressByPath(world.engine(), "CrossPromoWebViews/SafeArea/Banner"));
  // No frame runs between showing the second banner and hiding it, yet both steps must be
  // reported: the first banner overridden, the second shown, then hidden.
  ShowBanner("b2", world.host(), content);
  HideBanner();
  world.RunSeconds(0.1);
  EXPECT_FALSE(world.Active("CrossPromoWebViews/SafeArea/Banner"));
  EXPECT_FALSE(engine::ui::PressByPath(world.engine(), "CrossPromoWebViews/SafeArea/Banner"));
  EXPECT_EQ(world.screen().shownBannerId(), "b2") << "hidden, still loaded";
  // The second call finds nothing loaded and must stay silent, so the list holds a single unload
  // event. Hiding alone did not unload the banner.
  UnloadBanner();
  UnloadBanner();
  world.RunSeconds(0.1);
  EXPECT_EQ(events, (std::vector<std::string>{"OnBannerShown b1", "OnBannerClicked b1",
                                              "OnBannerOverriden b1", "OnBannerShown b2",
                                              "action b2 hidden", "OnBannerUnloaded b2"}));
  EXPECT_TRUE(world.screen().State()["banner"].is_null());
}

#ifdef PROMO_CREATIVES
TEST(WebViewAdScreenTest, AVideoCreativePlaysOnThePageUntilItCloses) {
  ScreenWorld world;
  testing::UniqueTempDir clips{"rampline-webview-clip"};
  const std::string command = std::string(PROMO_CREATIVES) + " " + clips.path().string() +
                              " --apps 1 --seconds 1 --size 64 > /dev/null";
  // The clip is made by an outside command, so the test stops here if that fails, before it looks
  // for a file that would not exist.
  ASSERT_EQ(std::system(command.c_str()), 0);
  const std::string clip = (clips.path() / "creatives" / "square-1.mp4").string();
  // A later page replaces the one on screen, which closes first.
  ShowInterstitial("first", world.host(), ScreenWorld::Content(world.Picture("p.png", 8, 8)));
  ShowInterstitial("video", world.host(), ScreenWorld::Content(clip));
  // The clip lasts 1 second, so after 2.5 seconds a player that did not loop would have stopped.
  world.RunSeconds(2.5);
  auto* image = world.PageImage();
  ASSERT_TRUE(image && image->texture);
  auto* player = image->sceneObject().GetComponent<engine::video::VideoPlayer>();
  ASSERT_NE(player, nullptr);
  EXPECT_TRUE(player->isPlaying()) << "loops while the page is open";
  EXPECT_EQ(player->url, clip);
  world.screen().PressClose();
  world.RunSeconds(0.1);
  // The image object is used again after the close: the page keeps its creative object and only
  // the player is taken off it, so a later picture does not inherit the video.
  EXPECT_EQ(image->sceneObject().GetComponent<engine::video::VideoPlayer>(), nullptr);
  EXPECT_EQ(events, (std::vector<std::string>{"OnAdShown first", "OnAdHidden first", "OnAdShown video",
                                              "OnAdHidden video"}));
}
#endif

}  // namespace
}  // namespace rampline::platform
