// The service: start-up with and without a usable waterfall source, waterfalls reaching
// the controllers, impressions advancing the queue and trying targets in priority order,
// and clicks that no target handles.
#include <gtest/gtest.h>

#include "crosspromo_test_support.h"
#include "framework/core/Config.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/ReflectionUtility.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/EditorAdFilter.h"
#include "framework/crosspromo/IAdConsentSource.h"
#include "framework/crosspromo/EmbeddedSquare.h"
#include "framework/crosspromo/WebViewAds.h"

namespace Talvane::CrossPromo {
namespace {

using namespace testing;

using TestWaterfallsSource = HandOverWaterfallsSource;

// Registered under a name that is a type but not a waterfall source.
class NotASource {};

// The node is pasted in as it stands, so it must be valid JSON itself: "{}" gives {"CrossPromo":
// {}}, a section that is present but empty.
std::shared_ptr<Config> ConfigWith(const std::string& crossPromoNode) {
  return std::make_shared<Config>(
      Serialization::Json::GetPropertyTreeFromJson("{\"CrossPromo\": " + crossPromoNode + "}"));
}

// The downloader is declared first so that it is destroyed last, after the service that was handed
// a downloader made from it.
struct ServiceWorld {
  ManualDownloader downloader;
  std::shared_ptr<CrossPromoService> service = std::make_shared<CrossPromoService>();
  std::shared_ptr<PlainController> squares =
      std::make_shared<PlainController>(AdUnit::EmbeddedSquare);

  // Leaves Initialize to the test, which can first set targets or a consent source, or start
  // capturing the log.
  explicit ServiceWorld(const std::string& node) {
    // Both classes are registered under their names, so a configuration naming NotASource is
    // turned down for its missing base and not as an unknown type.
    ReflectionUtility::Register<TestWaterfallsSource, IWaterfallsSource>();
    ReflectionUtility::Register<NotASource>();
    service->UseConfig(ConfigWith(node));
    service->SetDownloader(downloader.AsDownloader());
    service->SetAdFilter(std::make_shared<EditorAdFilter>());
    service->SetAdUnitController(AdUnit::EmbeddedSquare, squares);
    // The other units get controllers too, but only the square's is kept in a member, as tests
    // compare it by pointer and feed it entries.
    for (AdUnit unit : {AdUnit::Banner, AdUnit::Interstitial, AdUnit::Rewarded}) {
      service->SetAdUnitController(unit, std::make_shared<PlainController>(unit));
    }
  }
};

// Built from the type itself, so the configured name follows the class if it is renamed or moved.
const std::string kSourceNode =
    "{\"waterfallsSource\": \"" + TypeName<TestWaterfallsSource>() + "\"}";

TEST(CrossPromoServiceTest, StartFailsWithoutAUsableWaterfallSource) {
  struct Case {
    std::string node;
    std::string error;
  };
  const Case cases[] = {
      {"{}", "Could not initialize Cross Promo service. The waterfall source is not set!"},
      {"{\"waterfallsSource\": \"" + TypeName<NotASource>() + "\"}",
       "Could not initialize Cross Promo service. The waterfall source instance type is not "
       "assignable to IWaterfallsSource!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.node);
    // Created before the world, so errors logged while the service is set up and initialized are
    // both caught.
    LogCapture log;
    ServiceWorld world(c.node);
    world.service->Initialize();
    EXPECT_FALSE(world.service->IsInitialized());
    EXPECT_EQ(log.Count(c.error), 1) << log.All();
    // The controllers are already set on the service, so a false answer here shows that having a
    // controller is not enough.
    for (int unit = 0; unit < 4; ++unit) {
      EXPECT_FALSE(world.service->IsAdAvailable(static_cast<AdUnit>(unit)));
    }
    EXPECT_TRUE(world.downloader.started.empty());
  }
}

TEST(CrossPromoServiceTest, WaterfallReachesTheControllerAndPrewarmsItsDepth) {
  ServiceWorld world(kSourceNode);
  world.service->Initialize();
  ASSERT_TRUE(world.service->IsInitialized());
  // The source holds this function only while it is started, which makes it the sign of a running
  // source throughout these tests. The check must stop the test, because the next line calls the
  // function.
  ASSERT_TRUE(TestWaterfallsSource::getAdController);
  auto controller = TestWaterfallsSource::getAdController(AdUnit::EmbeddedSquare);
  ASSERT_EQ(controller, world.squares);
  EXPECT_FALSE(controller->IsAvailable());
  controller->SetWaterfallsData({Entry("a"), Entry("b"), Entry("c")});
  // The controller is available as soon as it has entries. The service asks for more, a creative
  // that is ready to show, and so still answers false below until a video has arrived.
  EXPECT_TRUE(controller->IsAvailable());
  // The square fetches two ahead by default.
  EXPECT_EQ(world.downloader.started, (std::vector<std::string>{VideoOf("a"), VideoOf("b")}));
  EXPECT_FALSE(world.service->IsAdAvailable(AdUnit::EmbeddedSquare));
  // The second entry finishes first while "a" is still loading: one ready entry anywhere in the
  // queue makes the unit available.
  world.downloader.Succeed(VideoOf("b"));
  EXPECT_TRUE(world.service->IsAdAvailable(AdUnit::EmbeddedSquare));
  // The forms keyed by the advert's class reach the same unit.
  EXPECT_TRUE(world.service->IsAdAvailable<EmbeddedSquare>());
  EXPECT_TRUE(world.service->IsAdAvailable<EmbeddedSquare>("default"));
  // The banner has a controller as well, but no waterfall was ever given to it.
  EXPECT_FALSE(world.service->IsAdAvailable<Banner>());

  // An impression advances the rotation and fetches one more.
  DisplayedAdInfo info;
  // Names the queue whose rotation the impression is to advance.
  info.placementIdentifier = "default";
  world.service->ExecuteImpression(AdUnit::EmbeddedSquare, info);
  // "a" and "b" were started by the prefetch, so the one further download has to be the third
  // entry.
  EXPECT_EQ(world.downloader.started.back(), VideoOf("c"));
  world.service->Deinitialize();
  EXPECT_FALSE(world.service->IsInitialized());
  // The function is static and would outlast this world, so a source left running here would be
  // seen by the next test.
  EXPECT_FALSE(TestWaterfallsSource::getAdController);
}

// A consent source whose answers the test sets; a change raises the event as the consent
// service would.
class SettableConsent final : public IAdConsentSource {
 public:
  // Every other consent type counts as granted, so the privacy policy alone decides whether the
  // service may start its source.
  AdConsentStatus GetConsentStatus(AdConsentType type) const override {
    return type == AdConsentType::PrivacyPolicy ? privacy : AdConsentStatus::Granted;
  }
  // The new status is stored before the event is raised, so a listener that asks back from inside
  // its handler reads the new answer and not the old one.
  void SetPrivacy(AdConsentStatus status) {
    privacy = status;
    ConsentChanged(AdConsentType::PrivacyPolicy, status);
  }
  AdConsentStatus privacy = AdConsentStatus::Unknown;
};

// Until the privacy policy is accepted the waterfall source is not started, so nothing asks
// for a queue, downloads a creative or tracks; a refusal keeps it so; acceptance starts it.
TEST(CrossPromoServiceTest, NothingStartsBeforeThePrivacyPolicyIsAccepted) {
  auto consent = std::make_shared<SettableConsent>();
  // The consent source is shared by the whole process. It is set before the service initializes,
  // so the service meets the Unknown status at its start.
  SetAdConsentSource(consent);
  {
    ServiceWorld world(kSourceNode);
    world.service->Initialize();
    // Initialization succeeds without consent; only the start of the source is held back, as the
    // empty function on the next line shows.
    ASSERT_TRUE(world.service->IsInitialized());
    EXPECT_FALSE(TestWaterfallsSource::getAdController);
    consent->SetPrivacy(AdConsentStatus::Denied);
    EXPECT_FALSE(TestWaterfallsSource::getAdController);
    for (int unit = 0; unit < 4; ++unit) {
      EXPECT_FALSE(world.service->IsAdAvailable(static_cast<AdUnit>(unit)));
    }
    consent->SetPrivacy(AdConsentStatus::Granted);
    ASSERT_TRUE(TestWaterfallsSource::getAdController);
    TestWaterfallsSource::getAdController(AdUnit::EmbeddedSquare)->SetWaterfallsData({Entry("a")});
    EXPECT_EQ(world.downloader.started, std::vector<std::string>{VideoOf("a")});
    world.service->Deinitialize();
  }
  // Already accepted at the start: at once.
  ServiceWorld world(kSourceNode);
  // The same consent object is still in place and now says Granted, so no event is needed this
  // time.
  world.service->Initialize();
  EXPECT_TRUE(TestWaterfallsSource::getAdController);
  world.service->Deinitialize();
  // Takes the shared source away again; other tests here set none and expect the waterfall source
  // to start at once.
  SetAdConsentSource(nullptr);
}

// Sorted by falling priority the targets are broken (50), declines (10), later (0) and low (-10).
// The first throws, the second answers false, the third answers false only when released, and the
// last one handles the impression.
TEST(CrossPromoServiceTest, ImpressionTargetsRunByPriorityUntilOneHandles) {
  LogCapture log;
  ServiceWorld world(kSourceNode);
  auto low = std::make_shared<ScriptedImpressionTarget>(-10, true);
  auto broken = std::make_shared<ScriptedImpressionTarget>(50, true, /*throws=*/true);
  auto declines = std::make_shared<ScriptedImpressionTarget>(10, false);
  auto later = std::make_shared<ScriptedImpressionTarget>(0, false);
  later->deferred = true;
  // Passed out of order on purpose, so the positions checked below can only come from sorting.
  world.service->SetTargets({low, later, broken, declines}, {});
  world.service->Initialize();
  ASSERT_EQ(world.service->impressionTargets().size(), 4u);
  EXPECT_EQ(world.service->impressionTargets()[0], broken);
  EXPECT_EQ(world.service->impressionTargets()[3], low);
  // Works as a balance: 1 after Initialize and back to 0 after Deinitialize, so each target is set
  // up once and taken down once.
  EXPECT_EQ(low->initialized, 1);

  DisplayedAdInfo info;
  info.promotedAppId = "a";
  world.service->ExecuteImpression(AdUnit::Banner, info);
  // A target that throws is logged and then treated like one that declined: the next in line is
  // still asked.
  EXPECT_EQ(log.Count("[cp] Error when processing impression.\ntarget broke"), 1) << log.All();
  EXPECT_EQ(declines->calls.size(), 1u);
  EXPECT_EQ(low->calls.size(), 0u);  // waits for the deferred answer
  // Delivers the held answer, false, and the service goes on to the next target from there. As low
  // then accepts, no warning about a missing target follows.
  later->Release();
  EXPECT_EQ(low->calls.size(), 1u);
  EXPECT_EQ(log.Count("[cp] Could not find suitable target for impression!"), 0);

  world.service->Deinitialize();
  EXPECT_EQ(low->initialized, 0);
}

TEST(CrossPromoServiceTest, ClickWithoutAHandlingTargetWarns) {
  LogCapture log;
  ServiceWorld world(kSourceNode);
  auto declines = std::make_shared<ScriptedClickTarget>(80, false);
  world.service->SetTargets({}, {declines});
  world.service->Initialize();
  std::optional<bool> handled;
  world.service->ExecuteClickAsync(AdUnit::EmbeddedSquare, {}, [&](bool h) { handled = h; });
  // No pumping is needed, since a target that answers at once ends the click inside the call. The
  // optional keeps "never answered" apart from "answered false".
  ASSERT_TRUE(handled.has_value());
  EXPECT_FALSE(*handled);
  EXPECT_EQ(log.Count("[cp] Could not find suitable target for invoking click!"), 1);
  // The list of impression targets was left empty, so the search ends at once and gives its own
  // warning.
  world.service->ExecuteImpression(AdUnit::EmbeddedSquare, {});
  EXPECT_EQ(log.Count("[cp] Could not find suitable target for impression!"), 1);
}

TEST(CrossPromoServiceTest, UnknownAdUnitIsAnOutOfRangeArgument) {
  Exceptions::SetThrowExceptions(true);
  // The service is deliberately not initialized: the unit is checked even so.
  ServiceWorld world(kSourceNode);
  const std::vector<std::pair<const char*, std::function<void()>>> calls = {
      {"GetAdUnitController", [&] { world.service->GetAdUnitController(static_cast<AdUnit>(7)); }},
      {"IsAdAvailable", [&] { world.service->IsAdAvailable(static_cast<AdUnit>(7)); }},
      {"GetAd", [&] { world.service->GetAd(static_cast<AdUnit>(7)); }}};
  for (const auto& [name, call] : calls) {
    try {
      call();
      // Records the failure without leaving the test, so the remaining calls are still tried.
      ADD_FAILURE() << name << ": no failure";
    } catch (const ArgumentOutOfRangeException& failure) {
      EXPECT_EQ(failure.Parameter(), "adUnit") << name;
    }
  }
  // Logged, not thrown, under the other policy; the answer is still "none".
  Exceptions::SetThrowExceptions(false);
  // Starts after the policy has changed, so it sees just the one query made under it.
  LogCapture log;
  EXPECT_FALSE(world.service->IsAdAvailable(static_cast<AdUnit>(7)));
  EXPECT_EQ(log.Count("adUnit"), 1) << log.All();
  Exceptions::SetThrowExceptions(true);
}

TEST(CrossPromoServiceTest, AClassThatIsNoAdUnitIsUnsupportedUnderEitherPolicy) {
  ServiceWorld world(kSourceNode);
  world.service->Initialize();
  Exceptions::SetThrowExceptions(true);
  try {
    world.service->GetAd<NotASource>();
    FAIL() << "no failure";
  } catch (const ArgumentException& failure) {
    // The whole text is compared, including the namespaces, so moving NotASource elsewhere changes
    // the expected message.
    EXPECT_EQ(std::string(failure.what()),
              "Unsupported ad type: Talvane::CrossPromo::(anonymous namespace)::NotASource");
  }
  Exceptions::SetThrowExceptions(false);
  LogCapture log;
  // These forms take the type as a runtime value, where the templates above take it at compile
  // time; both end in the same refusal.
  EXPECT_FALSE(world.service->IsAdAvailable(std::type_index(typeid(NotASource)), "default"));
  EXPECT_EQ(world.service->GetAd(std::type_index(typeid(IAd))), nullptr);
  // The query before it was for NotASource and names that class, so only the GetAd call matches
  // this text.
  EXPECT_EQ(log.Count("Unsupported ad type: Talvane::CrossPromo::IAd"), 1);
  world.service->Deinitialize();
}

}  // namespace
}  // namespace Talvane::CrossPromo
