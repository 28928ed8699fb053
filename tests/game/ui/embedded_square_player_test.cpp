// The main menu's cross-promotion square on a real engine loop: it shows an advert when
// cross-promotion is on and one is available, hides the advert (which stops counting
// impressions) when switched off, forwards presses as clicks, and releases everything
// when destroyed without running the hide handler's work.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/ui/RawImage.h"
#include "engine/video/VideoPlayer.h"
#include "framework/core/Config.h"
#include "framework/core/Exceptions.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/ReflectionUtility.h"
#include "framework/core/ThreadUtility.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/EditorAdFilter.h"
#include "framework/crosspromo/EmbeddedSquare.h"
#include "framework/crosspromo/crosspromo_test_support.h"
#include "game/ui/EmbeddedSquareAdPlayer.h"
#include "support/TestVideo.h"
#include "support/UniqueTempDir.h"

namespace rampline::game {
namespace {

using namespace Talvane::CrossPromo;

using MenuSource = Talvane::CrossPromo::testing::HandOverWaterfallsSource;

// Stands in for the real impression target and reports success at once, so the count is up to date
// as soon as the frame that caused it returns.
class CountingImpressions : public IImpressionTarget {
 public:
  int Priority() const override { return 0; }
  void Initialize() override {}
  void Deinitialize() override {}
  void ExecuteImpression(AdUnit, const DisplayedAdInfo&, TargetDone done) override {
    ++count;
    done(true);
  }
  int count = 0;
};

// The click counterpart: a press that travels through the advert and the service ends here, within
// the same call.
class CountingClicks : public IClickTarget {
 public:
  int Priority() const override { return 0; }
  void Initialize() override {}
  void Deinitialize() override {}
  void ExecuteClick(AdUnit, const DisplayedAdInfo&, TargetDone done) override {
    ++count;
    done(true);
  }
  int count = 0;
};

// A menu with a working cross-promotion service, one advert to show and a player on a running
// engine. The engine is declared after the service and is therefore destroyed before it, while the
// service object still exists.
struct MenuWorld {
  rampline::testing::UniqueTempDir folder{"rampline-menu-square"};
  std::filesystem::path clip;
  // Read through the source set in the constructor, so a test can switch cross-promotion off
  // between two frames by changing this.
  bool active = true;
  std::shared_ptr<CountingImpressions> impressions = std::make_shared<CountingImpressions>();
  std::shared_ptr<CountingClicks> clicks = std::make_shared<CountingClicks>();
  std::shared_ptr<CrossPromoService> service = std::make_shared<CrossPromoService>();
  std::unique_ptr<engine::Engine> engine = std::make_unique<engine::Engine>(engine::EngineConfig{});
  engine::SceneObject* frame = nullptr;
  engine::ui::RawImage* image = nullptr;
  EmbeddedSquareAdPlayer* player = nullptr;

  MenuWorld() {
    Talvane::Utility::ThreadUtility::RecordMainThread();
    Talvane::Exceptions::SetThrowExceptions(true);
    engine::video::VideoPlayer::SetDecodingEnabled(false);
    // The configuration below names the source by its type name, so the type has to be registered
    // before the service looks it up.
    Talvane::ReflectionUtility::Register<MenuSource, IWaterfallsSource>();
    clip = folder.path() / "clip.mp4";
    rampline::testing::WriteTestVideo(clip, 30, 60);  // half a second
    service->UseConfig(
        std::make_shared<Talvane::Config>(Talvane::Serialization::Json::GetPropertyTreeFromJson(
            "{\"CrossPromo\": {\"waterfallsSource\": \"" + Talvane::TypeName<MenuSource>() +
            "\"}}")));
    const std::string path = clip.string();
    // Answers each download immediately with the local clip, so the advert's address is never
    // fetched and no waiting is needed.
    service->SetDownloader([path](const std::string&, AssetsDownloadManager::Succeeded ok,
                                  AssetsDownloadManager::Failed) { ok(path); });
    service->SetAdFilter(std::make_shared<EditorAdFilter>());
    // The counters are the only targets, and they are set before Initialize along with the
    // configuration, the downloader and the filter.
    service->SetTargets({impressions}, {clicks});
    service->Initialize();
    WaterfallEntry entry;
    entry.internalId = "com.other.game";
    entry.targetPlacement = "default";
    entry.contentAssetsUrl["video"] = "http://cdn/clip.mp4";
    MenuSource::getAdController(AdUnit::EmbeddedSquare)->SetWaterfallsData({entry});
    // Both functions capture this world, so the destructor has to clear them before its members go
    // away.
    EmbeddedSquareAdPlayer::SetSources([this] { return active; }, [this] { return service; });

    frame = engine->CreateObject("Frame");
    auto* square = engine->CreateObject("CrossPromo");
    // The object stays inactive while the component is added and its fields are set. The player
    // makes its texture on activation, so an active object would do that before the resolution of
    // 64 and the picture were in place.
    square->SetActive(false);
    // The picture lives on an object of its own, so a test can destroy the player alone.
    image = engine->CreateObject("Picture")->AddComponent<engine::ui::RawImage>();
    player = square->AddComponent<EmbeddedSquareAdPlayer>();
    player->renderTextureResolution = 64;
    player->rawImage = image;
    player->frame = frame;
    square->SetActive(true);
  }
  ~MenuWorld() {
    // The player still exists until the engine member is destroyed, after this body; with empty
    // sources it can no longer reach into this world.
    EmbeddedSquareAdPlayer::SetSources({}, {});
    service->Deinitialize();
    std::error_code ec;
    // The overload with an error code reports a failed removal instead of throwing out of a
    // destructor.
    std::filesystem::remove_all(clip.parent_path(), ec);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->RunFrame(1.0 / 60.0);
  }
};

// A side the texture cannot have (negative, zero, gigabytes) is one error line naming the
// object, and the square draws at the default side instead of wrapping or throwing.
TEST(EmbeddedSquareAdPlayerTest, RenderTextureResolutionOutsideItsRangeFallsBack) {
  engine::Engine engine{engine::EngineConfig{}};
  std::vector<std::string> errors;
  const int token = engine::EngineLog::Subscribe([&errors](const engine::LogEntry& e) {
    if (e.level == engine::LogLevel::Error) errors.push_back(e.message);
  });
  // 1 and 4096 are the two ends of the valid range and are kept as given; 0 and 4097 lie just
  // outside it and fall back to 512, as do the extreme values.
  for (int side : {-5, 0, 4097, 100000, 2147483647, 4096, 1}) {
    SCOPED_TRACE(side);
    errors.clear();
    // The side is part of the name, so the error line can be matched to the very object that
    // caused it.
    auto* square = engine.CreateObject("Square" + std::to_string(side));
    square->SetActive(false);
    auto* player = square->AddComponent<EmbeddedSquareAdPlayer>();
    player->renderTextureResolution = side;
    // Activation alone makes the texture, so no frame is run and the picture and frame can stay
    // unset.
    square->SetActive(true);
    const bool valid = side >= 1 && side <= 4096;
    ASSERT_TRUE(player->renderTexture);
    EXPECT_EQ(player->renderTexture->width, valid ? side : 512);
    EXPECT_EQ(player->renderTexture->height, valid ? side : 512);
    ASSERT_EQ(errors.size(), valid ? 0u : 1u);
    if (!valid) {
      EXPECT_NE(errors[0].find("Square" + std::to_string(side)), std::string::npos) << errors[0];
    }
  }
  engine::EngineLog::Unsubscribe(token);
}

TEST(EmbeddedSquareAdPlayerTest, ShowsTheAdvertWhileCrossPromotionIsOn) {
  MenuWorld world;
  // The texture is already assigned before the first frame, but the picture and its frame stay
  // hidden until there is an advert to show.
  ASSERT_TRUE(world.image->texture);
  EXPECT_EQ(world.image->texture->width, 64);
  EXPECT_FALSE(world.image->enabled());
  EXPECT_FALSE(world.frame->activeSelf());
  // The first frame fetches the advert and shows it; the impression follows one frame later.
  world.Frames(1);
  ASSERT_TRUE(world.player->currentAd);
  EXPECT_TRUE(world.player->isShowingAd);
  EXPECT_TRUE(world.image->enabled());
  EXPECT_TRUE(world.frame->activeSelf());
  EXPECT_EQ(world.impressions->count, 0) << "counted once its first picture is drawn";
  world.Frames(1);
  EXPECT_EQ(world.impressions->count, 1);
}

TEST(EmbeddedSquareAdPlayerTest, SwitchedOffMidAdvertHidesItAndItStopsCounting) {
  MenuWorld world;
  world.Frames(1);
  // Keeps a handle of its own, because the player drops currentAd when it hides the advert and the
  // test still has to see that it was destroyed.
  auto ad = world.player->currentAd;
  ASSERT_TRUE(ad);
  world.active = false;
  world.Frames(1);
  EXPECT_FALSE(world.player->currentAd);
  EXPECT_FALSE(world.player->isShowingAd);
  EXPECT_FALSE(world.image->enabled());
  EXPECT_FALSE(world.frame->activeSelf());
  EXPECT_TRUE(ad->isDestroyed);
  // Compared with the count at the moment of hiding rather than a fixed number: what matters is
  // that ten more frames add nothing.
  const int counted = world.impressions->count;
  world.Frames(10);
  EXPECT_EQ(world.impressions->count, counted);
}

TEST(EmbeddedSquareAdPlayerTest, PressIsTheAdvertsClick) {
  MenuWorld world;
  world.Frames(1);
  // Called directly with an empty event, since where the press lands does not matter; one press
  // must give exactly one click.
  world.player->OnPointerClick({});
  EXPECT_EQ(world.clicks->count, 1);
}

TEST(EmbeddedSquareAdPlayerTest, DestroyedWhileShowingHidesTheAdvertAndReleasesTheTarget) {
  MenuWorld world;
  world.Frames(1);
  auto ad = world.player->currentAd;
  ASSERT_TRUE(ad);
  // The frame after this call lets the destruction take effect. From then on world.player points
  // to a destroyed component and must not be used.
  world.engine->Destroy(&world.player->sceneObject());
  world.Frames(1);
  EXPECT_TRUE(ad->isDestroyed);
  // The picture is on another object and outlives the player, so it must not be left holding the
  // player's texture or showing an empty square.
  EXPECT_FALSE(world.image->texture);
  EXPECT_FALSE(world.image->enabled());
  EXPECT_FALSE(world.frame->activeSelf());
}

}  // namespace
}  // namespace rampline::game
