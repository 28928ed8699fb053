// The embedded square on a real engine loop: one impression per started creation, the
// next ready creation at the end of a video, manual looping and hiding, the disposed
// square under both exception policies, one click run at a time, and argument checks.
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

// An initialised service with creations "a" and "b" ready to show. Members are built from top to
// bottom, so `engine` has to stay above `host`, which is created from it.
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

  explicit SquareWorld(const std::string& behaviour = "1") {
    Utility::ThreadUtility::RecordMainThread();
    // The policy is process-wide, so each world sets it again instead of relying on what the last
    // test left behind.
    Exceptions::SetThrowExceptions(true);
    VideoPlayer::SetDecodingEnabled(false);
    ReflectionUtility::Register<SquareSource, IWaterfallsSource>();
    // `behaviour` is spliced in without quotes, so "2" arrives as the JSON number 2. The source is
    // given by its type name, which is why that type is registered before Initialize.
    service->UseConfig(std::make_shared<Config>(Serialization::Json::GetPropertyTreeFromJson(
        "{\"CrossPromo\": {\"waterfallsSource\": \"" + TypeName<SquareSource>() +
        "\", \"embeddedSquareConfiguration\": {\"behaviourOnClick\": " + behaviour + "}}}")));
    service->SetDownloader(downloader.AsDownloader());
    service->SetAdFilter(filter);
    service->SetTargets({impressions}, {clicks});
    service->Initialize();
    // Creatives that are not videos: each ends at once, on the next frame.
    for (const char* id : {"a", "b"}) {
      const auto file = dir.path() / (std::string(id) + ".mp4");
      std::ofstream(file) << "not a video";
      // Filled in before the waterfall is set below: both downloads then succeed inside the call,
      // and no test has to complete them by hand.
      downloader.cached[VideoOf(id)] = file.string();
    }
    // Has to follow Initialize, during which the source receives `getAdController`; calling the
    // function while it is still empty would throw.
    SquareSource::getAdController(AdUnit::EmbeddedSquare)
        ->SetWaterfallsData({Entry("a"), Entry("b")});
  }
  // The body runs before any member is destroyed, so the service shuts down while the engine, the
  // host and the targets still exist.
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
  // Subscribed after ShowOne, so the showing of "a" is missed and the 1 expected below is "b"
  // alone.
  square->Shown.Subscribe([&] { ++shown; });
  // No frame has run yet: the impression is reported within Show itself.
  EXPECT_EQ(world.impressions->calls, std::vector<std::string>{"a"});
  ASSERT_TRUE(square->videoPlayer());
  EXPECT_FALSE(square->videoPlayer()->isLooping);
  world.Frames(1);  // a ends: b starts, one more impression
  EXPECT_EQ(world.impressions->calls, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(square->currentlyDisplayedAdInfo.promotedAppId, "b");
  int hidden = 0;
  square->Hidden.Subscribe([&] { ++hidden; });
  // "b" also ends on the next frame; with the filter refusing, the square finds no successor and
  // hides.
  world.filter->allow = false;  // nothing is ready any more
  world.Frames(1);
  EXPECT_TRUE(square->isDestroyed);
  EXPECT_EQ(world.hideCalls, 1);
  EXPECT_EQ(hidden, 1);
  // The square is marked destroyed at once, while its player is only required to be off the host
  // one frame later.
  world.Frames(1);
  EXPECT_FALSE(world.host->GetComponent<VideoPlayer>());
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
  // Behaviour 0 keeps "a" on screen with its one impression, 1 moves on to "b" for a second
  // impression, and 2 destroys the square with no further impression.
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
        // Keeping the callback unanswered holds the click run open, so the second Click falls
        // inside it.
        waiting = std::move(done);
      }
      int calls = 0;
      TargetDone waiting;
    };
    auto slow = std::make_shared<SlowClick>();
    // The targets are exchanged between Deinitialize and Initialize, after which the waterfall is
    // handed over again for the restarted service.
    world.service->Deinitialize();
    world.service->SetTargets({world.impressions}, {slow});
    world.service->Initialize();
    SquareSource::getAdController(AdUnit::EmbeddedSquare)
        ->SetWaterfallsData({Entry("a"), Entry("b")});
    auto square = world.ShowOne();
    int clicked = 0;
    square->Clicked.Subscribe([&] { ++clicked; });
    square->Click();
    square->Click();
    EXPECT_EQ(slow->calls, 1);
    EXPECT_EQ(clicked, 1);
    EXPECT_TRUE(square->clickInFlight() || square->isDestroyed);
    // Checked before the target has answered: the configured behaviour does not wait for the click
    // run to end.
    EXPECT_EQ(square->isDestroyed, c.destroyedAfter);
    EXPECT_EQ(world.impressions->calls.size(), c.impressionsAfter);
    TargetDone answer;
    // Swapping with an empty function surely leaves `waiting` empty, which a plain move does not
    // promise. For behaviour 2 the answer reaches a destroyed square, kept alive by the test's
    // pointer.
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
