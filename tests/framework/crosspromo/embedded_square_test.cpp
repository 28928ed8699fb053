// The embedded square on a real engine loop: one impression per creation once its first
// picture is drawn, the next ready creation at the end of a video, unplayable creations
// failed for the run, manual looping and hiding, the disposed square under both exception
// policies, one click run at a time, and argument checks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "crosspromo_test_support.h"
#include "engine/Engine.h"
#include "engine/video/VideoPlayer.h"
#include "framework/core/Config.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/ReflectionUtility.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/EmbeddedSquare.h"
#include "support/TestVideo.h"
#include "support/UniqueTempDir.h"

namespace Talvane::CrossPromo {
namespace {

using namespace testing;
using rampline::engine::video::VideoPlayer;

using SquareSource = HandOverWaterfallsSource;

// A filter the test switches.
class SwitchFilter : public IAdFilter {
 public:
  // Read afresh at each CanShowAd call, so flipping it in the middle of a test changes the very
  // next answer.
  bool allow = true;
  void Initialize() override {}
  void Deinitialize() override {}
  bool CanShowAd(const AdFilterArgs&) override { return allow; }
};

struct SquareWorld {
  rampline::testing::UniqueTempDir dir{"rampline-square"};
  ManualDownloader downloader;
  std::shared_ptr<SwitchFilter> filter = std::make_shared<SwitchFilter>();
  std::shared_ptr<ScriptedImpressionTarget> impressions =
      std::make_shared<ScriptedImpressionTarget>(0, true);
  std::shared_ptr<ScriptedClickTarget> clicks = std::make_shared<ScriptedClickTarget>(0, true);
  std::shared_ptr<CrossPromoService> service = std::make_shared<CrossPromoService>();
  std::unique_ptr<rampline::engine::Engine> engine =
      std::make_unique<rampline::engine::Engine>(rampline::engine::EngineConfig{});
  rampline::engine::SceneObject* host = engine->CreateObject("Square");
  std::shared_ptr<rampline::engine::Texture> texture =
      std::make_shared<rampline::engine::Texture>(8, 8, std::vector<uint8_t>(8 * 8 * 4, 0));
  int hideCalls = 0;
  std::vector<std::string> removed;  // addresses whose cached file was removed

  // Creations a and b; those named in `unplayable` are files that are not videos.
  explicit SquareWorld(const std::string& behaviour = "1", const std::string& unplayable = "") {
    Utility::ThreadUtility::RecordMainThread();
    Exceptions::SetThrowExceptions(true);
    VideoPlayer::SetDecodingEnabled(false);
    ReflectionUtility::Register<SquareSource, IWaterfallsSource>();
    service->UseConfig(std::make_shared<Config>(Serialization::Json::GetPropertyTreeFromJson(
        "{\"CrossPromo\": {\"waterfallsSource\": \"" + TypeName<SquareSource>() +
        "\", \"embeddedSquareConfiguration\": {\"behaviourOnClick\": " + behaviour + "}}}")));
    service->SetDownloader(downloader.AsDownloader());
    service->SetAdFilter(filter);
    service->SetTargets({impressions}, {clicks});
    service->Initialize();
    // Clips of one picture, shorter than a frame: each ends on the frame it is first drawn.
    for (const char* id : {"a", "b"}) {
      const auto file = dir.path() / (std::string(id) + ".mp4");
      if (unplayable.find(id) != std::string::npos) {
        std::ofstream(file) << "not a video";
      } else {
        rampline::testing::WriteTestVideo(file, 1, 120);
      }
      downloader.cached[VideoOf(id)] = file.string();
    }
    // The cached file goes as the assets service would remove it.
    service->GetAssetsDownloadManager()->SetRemover([this](const std::string& url) {
      removed.push_back(url);
      std::filesystem::remove(downloader.cached[url]);
    });
    SquareSource::getAdController(AdUnit::EmbeddedSquare)
        ->SetWaterfallsData({Entry("a"), Entry("b")});
  }
  ~SquareWorld() { service->Deinitialize(); }

  // ASSERT macros do not compile in a function that returns a value, hence EXPECT and a null
  // result the caller has to check. The hide handler captures the world, which must therefore
  // outlive any hide.
  std::shared_ptr<EmbeddedSquare> ShowOne() {
    auto square = service->GetAd<EmbeddedSquare>();
    EXPECT_TRUE(square);
    if (square) {
      square->Show(texture, host, [this](EmbeddedSquare&) { ++hideCalls; });
    }
    return square;
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) engine->RunFrame(1.0 / 60.0);
  }
};

TEST(EmbeddedSquareTest, DefaultFlagsPlayEachCreationThenTheNextAndHideWhenNoneIsReady) {
  SquareWorld world;
  ASSERT_TRUE(world.service->IsAdAvailable(AdUnit::EmbeddedSquare));
  auto square = world.ShowOne();
  ASSERT_TRUE(square);
  int shown = 0;
  square->Shown.Subscribe([&] { ++shown; });
  EXPECT_TRUE(world.impressions->calls.empty()) << "nothing drawn yet";
  ASSERT_TRUE(square->videoPlayer());
  EXPECT_FALSE(square->videoPlayer()->isLooping);
  world.Frames(1);  // a is drawn and ends: b starts
  EXPECT_EQ(world.impressions->calls, std::vector<std::string>{"a"});
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(square->currentlyDisplayedAdInfo.promotedAppId, "b");
  int hidden = 0;
  square->Hidden.Subscribe([&] { ++hidden; });
  world.filter->allow = false;  // nothing is ready any more
  world.Frames(1);  // b is drawn and ends
  EXPECT_EQ(world.impressions->calls, (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(square->isDestroyed);
  EXPECT_EQ(world.hideCalls, 1);
  EXPECT_EQ(hidden, 1);
  world.Frames(1);
  EXPECT_FALSE(world.host->GetComponent<VideoPlayer>());
}

// A creation that cannot be played is failed for the run: no impression, its cached file
// removed, and the square moves on to a playable one, or hides when none is left.
TEST(EmbeddedSquareTest, UnplayableCreationsAreSkippedForTheRunWithoutImpressions) {
  struct Case {
    const char* unplayable;
    std::vector<std::string> impressionsAfterFourFrames;
    bool hidden;
  };
  for (const Case& c : {Case{"a", {"b", "b", "b", "b"}, false}, Case{"ab", {}, true}}) {
    SCOPED_TRACE(c.unplayable);
    SquareWorld world("1", c.unplayable);
    auto square = world.ShowOne();
    ASSERT_TRUE(square);
    world.Frames(4);
    EXPECT_EQ(world.impressions->calls, c.impressionsAfterFourFrames);
    EXPECT_EQ(square->isDestroyed, c.hidden);
    EXPECT_EQ(world.hideCalls, c.hidden ? 1 : 0);
    // Each unplayable file was removed once and is never tried again this run.
    EXPECT_EQ(world.removed.size(), std::string(c.unplayable).size());
    for (const std::string& url : world.removed) {
      EXPECT_FALSE(std::filesystem::exists(world.downloader.cached[url])) << url;
      auto request = world.service->GetAssetsDownloadManager()->FindRequest(url);
      ASSERT_TRUE(request);
      EXPECT_TRUE(request->hasFailed);
      EXPECT_NE(request->failureReason.find("cannot be played"), std::string::npos);
    }
    EXPECT_EQ(world.service->IsAdAvailable(AdUnit::EmbeddedSquare), !c.hidden);
  }
}

// Decoding on (a window): a stream that opens but yields no picture is as unplayable.
TEST(EmbeddedSquareTest, AClipWithNoDecodablePictureFailsWhenDecoding) {
  SquareWorld world;
  VideoPlayer::SetDecodingEnabled(true);
  // A header that promises pictures, and no picture data after it.
  std::ofstream(world.downloader.cached[VideoOf("a")], std::ios::trunc)
      << "YUV4MPEG2 W16 H16 F120:1 Ip A1:1 C420jpeg\nFRAME\nxx";
  auto square = world.ShowOne();
  world.Frames(3);
  VideoPlayer::SetDecodingEnabled(false);
  ASSERT_TRUE(square);
  EXPECT_EQ(world.removed, std::vector<std::string>{VideoOf("a")});
  for (const std::string& shown : world.impressions->calls) EXPECT_EQ(shown, "b");
  EXPECT_FALSE(world.impressions->calls.empty());
}

TEST(EmbeddedSquareTest, ManualModeLoopsOrHidesAtTheEnd) {
  for (bool loop : {true, false}) {
    SCOPED_TRACE(loop ? "loop" : "hide");
    SquareWorld world;
    // ShowOne would show the square straight away; here both flags are set before Show, which
    // decides `isLooping` by them.
    auto square = world.service->GetAd<EmbeddedSquare>();
    ASSERT_TRUE(square);
    square->AutoDisplayNextCreation = false;
    square->LoopCreationInManualMode = loop;
    square->Show(world.texture, world.host, [&](EmbeddedSquare&) { ++world.hideCalls; });
    EXPECT_EQ(square->videoPlayer()->isLooping, loop);
    // Three frames outlast the video. The looping square stays up with its single impression; the
    // other hides at the first end, and the later frames add no second hide.
    world.Frames(3);
    EXPECT_EQ(square->isDestroyed, !loop);
    EXPECT_EQ(world.hideCalls, loop ? 0 : 1);
    EXPECT_EQ(world.impressions->calls.size(), 1u);
  }
}

TEST(EmbeddedSquareTest, DisposedSquareUnderBothPolicies) {
  for (bool throwing : {true, false}) {
    SCOPED_TRACE(throwing ? "throws" : "logs");
    SquareWorld world;
    auto square = world.ShowOne();
    square->Hide();
    int failed = 0;
    square->ShowFailed.Subscribe([&] { ++failed; });
    // Switched only now, because building the world sets the throwing policy. It goes back to
    // throwing before the checks, so a failed one cannot leave the switch behind.
    Exceptions::SetThrowExceptions(throwing);
    LogCapture log;
    bool thrown = false;
    try {
      square->Show(world.texture, world.host, [](EmbeddedSquare&) {});
    } catch (const InvalidOperationException& failure) {
      thrown = true;
      EXPECT_NE(std::string(failure.what()).find("This ad is disposed"), std::string::npos);
    }
    Exceptions::SetThrowExceptions(true);
    // The two policies exclude each other: throwing gives the exception without the event or the
    // log line, logging gives one event and one line without the exception.
    EXPECT_EQ(thrown, throwing);
    EXPECT_EQ(failed, throwing ? 0 : 1);
    EXPECT_EQ(log.Count("This ad is disposed and should no longer be used."), throwing ? 0 : 1)
        << log.All();
    EXPECT_EQ(world.hideCalls, 1);  // the hide handler ran once, at the first hide
  }
}

TEST(EmbeddedSquareTest, OneClickRunAtATimeThenTheConfiguredBehaviour) {
  struct Case {
    const char* behaviour;
    bool destroyedAfter;
    std::size_t impressionsAfter;
  };
  for (const Case& c : {Case{"0", false, 1}, Case{"1", false, 2}, Case{"2", true, 1}}) {
    SCOPED_TRACE(c.behaviour);
    SquareWorld world(c.behaviour);
    // The click target answers only when told.
    class SlowClick : public IClickTarget {
     public:
      int Priority() const override { return 0; }
      void Initialize() override {}
      void Deinitialize() override {}
      void ExecuteClick(AdUnit, const DisplayedAdInfo&, TargetDone done) override {
        ++calls;
        waiting = std::move(done);
      }
      int calls = 0;
      TargetDone waiting;
    };
    auto slow = std::make_shared<SlowClick>();
    world.service->Deinitialize();
    world.service->SetTargets({world.impressions}, {slow});
    world.service->Initialize();
    SquareSource::getAdController(AdUnit::EmbeddedSquare)
        ->SetWaterfallsData({Entry("a"), Entry("b")});
    // Clips of a second, so that only a click moves the square on.
    for (const char* id : {"a", "b"}) {
      rampline::testing::WriteTestVideo(world.downloader.cached[VideoOf(id)], 60, 60);
    }
    auto square = world.ShowOne();
    world.Frames(1);  // a is drawn
    int clicked = 0;
    square->Clicked.Subscribe([&] { ++clicked; });
    square->Click();
    square->Click();
    world.Frames(1);  // b, when the click moved on to it, is drawn
    EXPECT_EQ(slow->calls, 1);
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(square->clickInFlight() || square->isDestroyed);
    EXPECT_EQ(square->isDestroyed, c.destroyedAfter);
    EXPECT_EQ(world.impressions->calls.size(), c.impressionsAfter);
    TargetDone answer;
    answer.swap(slow->waiting);
    answer(true);
    EXPECT_FALSE(square->clickInFlight());
  }
}

TEST(EmbeddedSquareTest, MissingArgumentsAreNamedInOrder) {
  SquareWorld world;
  auto square = world.service->GetAd<EmbeddedSquare>();
  ASSERT_TRUE(square);
  // Returns the name carried by the exception, or "none" when Show accepts its arguments. It
  // depends on the throwing policy set by the world.
  auto named = [&](std::shared_ptr<rampline::engine::Texture> texture,
                   rampline::engine::SceneObject* host, EmbeddedSquare::HideHandler hide) {
    try {
      square->Show(std::move(texture), host, std::move(hide));
    } catch (const ArgumentNullException& failure) {
      return failure.Parameter();
    }
    return std::string("none");
  };
  // Each call supplies one more argument, so the name moves on from handler to host to texture.
  // The same square serves all three, as a rejected Show does not dispose of it.
  EXPECT_EQ(named(nullptr, nullptr, {}), "hideElementDisplayingAdHandler");
  EXPECT_EQ(named(nullptr, nullptr, [](EmbeddedSquare&) {}), "host");
  EXPECT_EQ(named(nullptr, world.host, [](EmbeddedSquare&) {}), "targetTexture");
  EXPECT_THROW(static_cast<IAd&>(*square).Show(), InvalidOperationException);
}

}  // namespace
}  // namespace Talvane::CrossPromo
