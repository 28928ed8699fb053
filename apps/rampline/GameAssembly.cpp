/*
 * Assembles the program from whichever engine, framework, SDK, application and game modules the
 * build contains, behind functions that exist in every build. Where a module is absent, its
 * function falls back to an empty or false result, a log message or nothing, so callers need no
 * build conditions of their own. Order matters: types are registered before the framework starts,
 * and the advertising network is installed before the first frame. Once started, the framework is
 * driven and shut down by an engine system defined here.
 */
#include "GameAssembly.h"

#include "CrossPromoBridges.h"
#include "CrossPromoState.h"

#include "engine/EngineLog.h"

#ifdef RAMPLINE_ENGINE_PHYSICS_AVAILABLE
#include "engine/physics/PhysicsWorld.h"
#endif
#ifdef RAMPLINE_ENGINE_AUDIO_AVAILABLE
#include "engine/audio/Audio.h"
#endif
#ifdef RAMPLINE_ENGINE_UI_AVAILABLE
#include "engine/ui/Ui.h"
#endif
#ifdef RAMPLINE_ENGINE_RENDER_AVAILABLE
#include "engine/render/RenderTypes.h"
#endif
#ifdef RAMPLINE_ENGINE_VIDEO_AVAILABLE
#include "engine/video/VideoPlayer.h"
#endif
#ifdef RAMPLINE_FRAMEWORK_CORE_AVAILABLE
#include "framework/core/Core.h"
#include "framework/core/FrameHostService.h"
#include "framework/core/ThreadUtility.h"
#endif
#ifdef RAMPLINE_FRAMEWORK_LOCALIZATION_AVAILABLE
#include "framework/localization/LocalizationTypes.h"
#endif
#ifdef RAMPLINE_FRAMEWORK_ASSETS_AVAILABLE
#include "framework/assets/AssetsTypes.h"
#endif
#ifdef RAMPLINE_PRIVACY_AVAILABLE
#include "privacy/PrivacyTypes.h"
#include "privacy/ApplicationMetadataService.h"
#include "privacy/SystemLocaleProvider.h"
#endif
#ifdef RAMPLINE_SDK_AVAILABLE
#include "framework/core/HttpClient.h"
#include "platform/RemoteConfigStandin.h"
#include "platform/Standins.h"
#include "sdk/AnalyticsTypes.h"
#include "sdk/SdkStateDump.h"
#endif
#ifdef RAMPLINE_FRAMEWORK_CROSSPROMO_PLIMO_AVAILABLE
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/plimo/PlimoConfigNode.h"
#include "framework/crosspromo/plimo/PlimoWaterfallSource.h"
#endif
#ifdef RAMPLINE_APP_AVAILABLE
#include "app/AdsState.h"
#include "app/AppService.h"
#include "app/AppTypes.h"
#include "platform/AlternativeAdsPlugin.h"
#include "platform/ApplicationInfo.h"
#include "platform/StandinSettings.h"
#include "platform/TestAdNetwork.h"
#endif
#ifdef RAMPLINE_GAME_AVAILABLE
#include "game/GameTypes.h"
#include "game/autoplay/Autoplay.h"
#include "game/cameras/CameraViewMonitor.h"
#include "game/level/LevelState.h"
#include "game/ui/settings/PrivacyAddresses.h"
#include "game/ui/settings/SettingsState.h"
#include "platform/DisplayCutoutStandIn.h"
#endif

namespace rampline::cli {

// Types go in from the engine's modules up to the game's, and the whole call belongs before
// StartFramework. The cross-promotion types are not among them: UsePromotionServer registers those
// itself.
void RegisterAllTypes() {
#ifdef RAMPLINE_ENGINE_PHYSICS_AVAILABLE
  engine::physics::RegisterPhysicsTypes();
#endif
#ifdef RAMPLINE_ENGINE_AUDIO_AVAILABLE
  engine::audio::RegisterAudioTypes();
#endif
#ifdef RAMPLINE_ENGINE_UI_AVAILABLE
  engine::ui::RegisterUiTypes();
#endif
#ifdef RAMPLINE_ENGINE_RENDER_AVAILABLE
  engine::render::RegisterRenderTypes();
#endif
#ifdef RAMPLINE_FRAMEWORK_LOCALIZATION_AVAILABLE
  // Before the framework starts: the localization service is one of its services.
  Talvane::Localization::RegisterLocalizationTypes();
#endif
#ifdef RAMPLINE_FRAMEWORK_ASSETS_AVAILABLE
  Talvane::Assets::RegisterAssetsTypes();
#endif
#ifdef RAMPLINE_PRIVACY_AVAILABLE
  // Before the framework starts: the consent service and its views are its classes.
  Talvane::Consent::RegisterPrivacyTypes();
#endif
#ifdef RAMPLINE_SDK_AVAILABLE
  // Before the framework starts: crash reporting and push messaging are its services.
  sdk::RegisterAnalyticsTypes();
#endif
#ifdef RAMPLINE_APP_AVAILABLE
  app::RegisterAppTypes();
#endif
#ifdef RAMPLINE_GAME_AVAILABLE
  game::RegisterGameTypes();
#endif
}

// The switch is static on the player class, so it needs no player to exist and is not tied to a
// single one.
void DecodeVideos(bool decode) {
#ifdef RAMPLINE_ENGINE_VIDEO_AVAILABLE
  engine::video::VideoPlayer::SetDecodingEnabled(decode);
#else
  (void)decode;
#endif
}

// Points cross-promotion at one server: it installs the bridges, registers the types, and
// overrides the service address, the banner host page and the source of the waterfalls. Since it
// registers types, it belongs before StartFramework, as RegisterAllTypes does.
void UsePromotionServer(const std::string& url) {
#ifdef RAMPLINE_FRAMEWORK_CROSSPROMO_PLIMO_AVAILABLE
  InstallCrossPromoBridges();
  Talvane::CrossPromo::RegisterCrossPromoTypes();
  Talvane::CrossPromo::Plimo::RegisterPlimoTypes();
  Talvane::CrossPromo::Plimo::PlimoConfigNode::SetServiceUrlOverride(url);
  // tools/promo-server serves the banners' host page among its creatives.
  std::string base = url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  // Trailing slashes were cut so that an address ending in "/" does not give
  // "//creatives/banner.html". The service address above is passed on exactly as given.
  Talvane::CrossPromo::Plimo::PlimoConfigNode::SetBannerHtmlContainerOverride(base +
                                                                             "/creatives/banner.html");
  // The source is chosen by its type name, so the override goes with the registration of the Plimo
  // types above.
  Talvane::CrossPromo::SetWaterfallsSourceOverride(
      Talvane::TypeName<Talvane::CrossPromo::Plimo::PlimoWaterfallSource>());
#else
  engine::EngineLog::Warning("--promo-server: this build has no cross-promotion; ignored " + url);
#endif
}

#ifdef RAMPLINE_FRAMEWORK_CORE_AVAILABLE
namespace {

// The framework's per-frame host runs after the game's frame callbacks; work that
// other threads handed to the main thread runs there too.
class FrameworkFrames final : public engine::EngineSystem {
 public:
  // Looks the host up anew each frame, because the framework may start after this system is added
  // or be restarted while it runs.
  void LateFrame(engine::Engine& engine) override {
    if (auto host = Talvane::Core::FrameHost<Talvane::IFrameHostService>()) {
      // A host with its own scene object is driven by that object's frame callback.
      if (!host->HasHostObject()) {
        // Called only for a host without its own object; otherwise the host would run twice in one
        // frame.
        host->Frame(engine.time().deltaTime(), engine.time().unscaledDeltaTime());
      }
    } else {
      // With no frame host running, work queued for the main thread is still carried out here.
      // Without this branch, an HTTP answer arriving at such a time would wait until a host
      // appeared.
      Talvane::Utility::ThreadUtility::InvokeAwaitingCallbacks();
    }
  }
  // Ties the end of the framework to the engine's own shutdown.
  void Shutdown(engine::Engine&) override { Talvane::Core::Deinitialize(); }
};

}  // namespace
#endif

#if defined(RAMPLINE_PRIVACY_AVAILABLE) && defined(RAMPLINE_GAME_AVAILABLE)
namespace {
// The addresses for the device language, from the application metadata service when the
// framework runs one (looked up on every press: the framework may restart).
class MetadataPrivacyAddresses final : public game::IPrivacyAddresses {
 public:
  // Gives an empty string while no metadata service is running, so the caller has to be ready for
  // an empty address.
  std::string GetPrivacyPolicyUrl() const override {
    auto service = Talvane::Core::GetService<Talvane::Consent::IApplicationMetadataService>();
    return service ? service->GetPrivacyPolicyUrl() : std::string();
  }
  std::string GetTermsOfServiceUrl() const override {
    auto service = Talvane::Core::GetService<Talvane::Consent::IApplicationMetadataService>();
    return service ? service->GetTermsOfServiceUrl() : std::string();
  }
};
}  // namespace
#endif

void InstallPlatformStandins(engine::Engine& engine, const std::string& dataDir, bool headless,
                             const std::string& remoteConfigFile) {
#ifdef RAMPLINE_SDK_AVAILABLE
  platform::StandinOptions options;
  options.dataDir = dataDir;
  options.headless = headless;
  options.remoteConfigFile = remoteConfigFile;
  platform::InstallStandins(engine, options);
  // The remote-configuration stand-in fetches its HTTP address through the program's one
  // HTTP client; answers come back on the main thread.
  static Talvane::Network::HttpClient client([](std::function<void()> work) {
    // Answers are queued, not run on the client's thread; the frame system added by StartFramework
    // delivers them, so nothing arrives until frames are running.
    Talvane::Utility::ThreadUtility::ExecuteOnMainThread(std::move(work));
  });
  // The function stored here outlives this call. It can use the client without capturing it
  // because the client is static.
  platform::RemoteConfigStandin::SetHttpGet(
      [](const std::string& url, std::function<void(platform::HttpAnswer)> done) {
        Talvane::Network::HttpRequest request;
        request.url = url;
        request.timeout = std::chrono::milliseconds(10000);
        request.maxResponseBytes = platform::RemoteConfigStandin::kMaxAnswerBytes;
        client.Send(std::move(request), [done = std::move(done)](Talvane::Network::HttpResponse r) {
          // The answer is repacked into the platform layer's own type. Braced initialisers are
          // evaluated left to right, so the completion flag and the status are read before the
          // body is moved out.
          done({r.Completed(), r.status, std::move(r.body), r.errorMessage});
        });
      });
#else
  (void)engine;
  (void)dataDir;
  (void)headless;
  (void)remoteConfigFile;
#endif
#ifdef RAMPLINE_PRIVACY_AVAILABLE
  Talvane::Consent::SystemLocaleProvider::Initialize();
#endif
#if defined(RAMPLINE_PRIVACY_AVAILABLE) && defined(RAMPLINE_GAME_AVAILABLE)
  // The settings screen's privacy and terms buttons ask the application metadata.
  game::InstallPrivacyAddresses(std::make_shared<MetadataPrivacyAddresses>());
#endif
}

// Describes the host program to the framework and lets it start. Types must be registered by now,
// and both paths given for content point at the engine's asset root.
void StartFramework(engine::Engine& engine, const std::string& dataDir, bool batchMode) {
#ifdef RAMPLINE_FRAMEWORK_CORE_AVAILABLE
  Talvane::CoreEnvironment environment;
  // A pointer to the engine's own store, so the framework and the engine work on the same
  // preferences.
  environment.preferences = &engine.prefs();
  environment.paths.dataPath = engine.assets().root().string();
  environment.paths.streamingAssetsPath = engine.assets().root().string();
  environment.paths.persistentDataPath = dataDir;
  // The cache sits inside the data folder, so runs with different data folders do not share one.
  environment.paths.temporaryCachePath = dataDir + "/cache";
  environment.paths.isBatchMode = batchMode;
  // Added before the framework starts, so its frame and shutdown calls are in place whenever the
  // services come up.
  engine.AddSystem(std::make_unique<FrameworkFrames>());
  // Being static, the subscription is made once per process, however often this function is
  // called. It also precedes the start below, so a failure during that start is logged.
  static const int failureToken = Talvane::Core::InitializationFailed.Subscribe(
      [] { engine::EngineLog::Error("the framework's services did not start"); });
  (void)failureToken;
  // The document's "servicesFacade" decides whether the services start by themselves.
  Talvane::Core::InitializeAutomatically(environment);
#else
  (void)engine;
  (void)dataDir;
  (void)batchMode;
#endif
}

// Installs the engine's systems and returns the presentation actually obtained, which may differ
// from the one asked for. The caller should go on with the returned value.
Presentation InstallSystems(engine::Engine& engine, Presentation presentation, int width, int height) {
  // Set before the systems are installed, so that they can already read the size.
  engine.screen().width = width;
  engine.screen().height = height;
#ifdef RAMPLINE_ENGINE_PHYSICS_AVAILABLE
  engine::physics::InstallPhysics(engine);
#endif
#ifdef RAMPLINE_ENGINE_AUDIO_AVAILABLE
  // Offscreen runs are treated like runs with no presentation here; only a window passes false.
  engine::audio::InstallAudio(engine, presentation != Presentation::Window);
#endif
#ifdef RAMPLINE_ENGINE_UI_AVAILABLE
  engine::ui::InstallUi(engine);
#endif
#ifdef RAMPLINE_ENGINE_RENDER_AVAILABLE
  using engine::render::RendererMode;
  const RendererMode wanted = presentation == Presentation::Window      ? RendererMode::Window
                              : presentation == Presentation::Offscreen ? RendererMode::Offscreen
                                                                        : RendererMode::Null;
  engine::render::Renderer* renderer = engine::render::InstallRenderer(engine, wanted, width, height);
  // The renderer's own mode is asked, not the wanted one: a request for a window that ends in an
  // offscreen renderer returns Offscreen. No renderer at all counts as Null.
  switch (renderer ? renderer->mode() : RendererMode::Null) {
    case RendererMode::Window: return Presentation::Window;
    case RendererMode::Offscreen: return Presentation::Offscreen;
    case RendererMode::Null: return Presentation::Null;
  }
#endif
  // The answer for a build without the rendering module, whatever was asked for.
  return Presentation::Null;
}

// False also covers a build without a UI, so the result alone does not tell a wrong path from a
// missing module.
bool PressUiObject(engine::Engine& engine, std::string_view path) {
#ifdef RAMPLINE_ENGINE_UI_AVAILABLE
  return engine::ui::PressByPath(engine, path);
#else
  (void)engine;
  (void)path;
  return false;
#endif
}

std::vector<std::pair<std::string, std::string>> VisibleUiTexts(engine::Engine& engine) {
#ifdef RAMPLINE_ENGINE_UI_AVAILABLE
  return engine::ui::VisibleTexts(engine);
#else
  (void)engine;
  return {};
#endif
}

// The result says whether this build has the game to install the bot into, not how the bot fares.
bool InstallAutoplayBot(engine::Engine& engine) {
#ifdef RAMPLINE_GAME_AVAILABLE
  game::InstallAutoplay(engine);
  return true;
#else
  (void)engine;
  return false;
#endif
}

void InstallCameraViewMonitor(engine::Engine& engine) {
#ifdef RAMPLINE_GAME_AVAILABLE
  game::InstallCameraViewMonitor(engine);
#else
  (void)engine;
#endif
}

// Without the game this is an empty object, not null, so the value has the same JSON type in
// either build.
nlohmann::json LevelState(engine::Engine& engine) {
#ifdef RAMPLINE_GAME_AVAILABLE
  return game::DumpLevelState(engine);
#else
  (void)engine;
  return nlohmann::json::object();
#endif
}

// Works from the data folder alone and needs no engine. The result is an array in every build,
// empty when nothing is cached or the assets module is absent.
nlohmann::json AssetsState(const std::string& dataDir) {
  nlohmann::json cache = nlohmann::json::array();
#ifdef RAMPLINE_FRAMEWORK_ASSETS_AVAILABLE
  for (const auto& entry : Talvane::Assets::DescribeAssetCache(dataDir)) {
    cache.push_back({{"path", entry.path},
                     {"kind", entry.kind},
                     {"version", entry.version},
                     {"mimeType", entry.mimeType},
                     {"present", entry.present}});
  }
#else
  (void)dataDir;
#endif
  return cache;
}

nlohmann::json SettingsState(engine::Engine& engine) {
#ifdef RAMPLINE_GAME_AVAILABLE
  return game::DumpSettingsState(engine);
#else
  (void)engine;
  return nlohmann::json::object();
#endif
}

void InstallDisplayCutout(engine::Engine& engine, const std::filesystem::path& dataDir) {
#ifdef RAMPLINE_GAME_AVAILABLE
  // The engine takes ownership of the system; the returned pointer serves only for the first
  // refresh.
  auto* cutout = engine.AddSystem(std::make_unique<platform::DisplayCutoutStandIn>(dataDir / "standins.json"));
  cutout->Refresh(engine);  // before the first scene: its top bars read the band at start
#else
  (void)engine;
  (void)dataDir;
#endif
}

void InstallAdvertising(engine::Engine& engine, bool headless) {
#ifdef RAMPLINE_APP_AVAILABLE
  // Before the first frame: the network is an engine system. Without a window nobody
  // presses an advert's close button, so it closes by itself unless set otherwise.
  // Who the installed application is: "application": {"identifier", "version"}. An
  // identifier ending in ".huawei" makes the SDK use the alternative-services provider.
  const nlohmann::json application = platform::StandinSettings::Section("application");
  // A missing or empty identifier leaves the current one unchanged.
  if (const std::string id = platform::SettingString(application, "identifier", ""); !id.empty()) {
    platform::SetApplicationIdentifier(id);
  }
  // An absent version is passed over silently, while one of the wrong type, such as the number 2
  // instead of "2", is reported and not applied.
  if (application.contains("version")) {
    if (const auto version = application.find("version"); version->is_string()) {
      platform::SetApplicationVersion(version->get<std::string>());
    } else {
      platform::ReportWrongSettingType("version", "a string");
    }
  }
  platform::AlternativeAdsPlugin::Install();
  nlohmann::json section = platform::StandinSettings::Section(platform::TestAdNetwork::kRecordName);
  // Fills in only what is missing: an explicit "autoClose": false stays false even in a headless
  // run. The change is made to the local copy handed to the network.
  if (!section.contains("autoClose")) section["autoClose"] = headless;
  platform::TestAdNetwork::Install(engine, platform::TestAdNetworkSettings::FromJson(section));
  app::AppService::UseTovikWrapper();
#else
  (void)engine;
  (void)headless;
#endif
}

// Returns named functions rather than values, so each section is computed when the caller invokes
// it with the engine.
std::vector<std::pair<std::string, std::function<nlohmann::json(engine::Engine&)>>> ExtraStateSections() {
#ifdef RAMPLINE_APP_AVAILABLE
  std::vector<std::pair<std::string, std::function<nlohmann::json(engine::Engine&)>>> sections = {
      {"ads", app::DumpAdsState},
      {"remoteConfig", [](engine::Engine&) { return nlohmann::json{{"gameSwitches", app::DumpGameSwitches()}}; }}};
#else
  std::vector<std::pair<std::string, std::function<nlohmann::json(engine::Engine&)>>> sections;
#endif
#ifdef RAMPLINE_SDK_AVAILABLE
  sections.push_back({"consent", [](engine::Engine&) { return sdk::DumpConsentState(); }});
  sections.push_back({"sdk", [](engine::Engine&) { return sdk::DumpSdkState(); }});
  // With the application module built in, "remoteConfig" is in the list twice: once with the game
  // switches and once from the SDK. A caller that stores sections by name must merge the two, or
  // the later one replaces the earlier.
  sections.push_back({"remoteConfig", [](engine::Engine&) { return sdk::DumpRemoteConfigState(); }});
  sections.push_back({"impressions", sdk::DumpImpressionState});
#endif
  // Present in every build, because the function behind it always compiles and at least reports
  // "active".
  sections.push_back({"crossPromo", DumpCrossPromoState});
  return sections;
}

bool WriteScreenshot(engine::Engine& engine, const std::string& file) {
#ifdef RAMPLINE_ENGINE_RENDER_AVAILABLE
  // Once a renderer is installed its own result is returned, success or not; the message below is
  // for runs that have none.
  if (auto* renderer = engine.GetSystem<engine::render::Renderer>()) return renderer->Screenshot(file);
#else
  (void)engine;
#endif
  engine::EngineLog::Error("cannot write screenshot '" + file + "': nothing is rendered in this run");
  return false;
}

}  // namespace rampline::cli
