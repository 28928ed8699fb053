#pragma once
// Everything the running game is made of, in one place: the content types of
// every layer, and the engine systems a run needs. The game host and the
// content tests both use it, so a scene that loads in a test loads in the game.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Engine.h"

namespace rampline::cli {

enum class Presentation { Window, Offscreen, Null };

// Registers every component type and asset loader of every layer. Idempotent.
void RegisterAllTypes();

// Whether advert videos are decoded into their textures (not where nothing is drawn).
void DecodeVideos(bool decode);

// Switches cross-promotion on, its waterfalls and display events coming from the
// promotion server at `url`. Before the framework starts.
void UsePromotionServer(const std::string& url);

// Starts the framework's services (configuration, logger, localization...) on
// the engine's preference store and directories, and drives its frame host from
// the main loop. Call before the boot scene loads.
void StartFramework(engine::Engine& engine, const std::string& dataDir, bool batchMode);

// The stand-ins for the outside SDKs and native classes ("standins.json" in the data
// directory, records beside it) and the device locale. Call before StartFramework.
void InstallPlatformStandins(engine::Engine& engine, const std::string& dataDir, bool headless,
                             const std::string& remoteConfigFile);

// Adds physics, audio (silent unless a window plays), the UI and the renderer.
// Returns what rendering actually runs (a window falls back to offscreen, and
// offscreen to none, with a log line).
Presentation InstallSystems(engine::Engine& engine, Presentation presentation, int width, int height);

// The autoplay bot (presses start, drives, boosts, buys upgrades; one line per attempt).
// False when this build has no game layer.
bool InstallAutoplayBot(engine::Engine& engine);

// The camera view monitor behind the dump's `cameraBlockedFrames`; nothing without a game layer.
void InstallCameraViewMonitor(engine::Engine& engine);

// A tap on a UI object by path (input scripts, autoplay); false when nothing is there.
bool PressUiObject(engine::Engine& engine, std::string_view path);
// Path and text of the active UI objects that show text, in drawing order.
std::vector<std::pair<std::string, std::string>> VisibleUiTexts(engine::Engine& engine);
// The level controller's phase and counters, for --dump-state.
nlohmann::json LevelState(engine::Engine& engine);
// The downloads the asset cache under `dataDir` holds, for --dump-state.
nlohmann::json AssetsState(const std::string& dataDir);
// The settings screen's switch face and marked language (--dump-state).
nlohmann::json SettingsState(engine::Engine& engine);
// The desktop's display cutout band, from standins.json in the data directory.
void InstallDisplayCutout(engine::Engine& engine, const std::filesystem::path& dataDir);
// The adverts: the test ad network (reading its stand-in settings) and the SDK wrapper
// the application service makes. Call after the stand-ins' settings are read.
void InstallAdvertising(engine::Engine& engine, bool headless);
// The sections of --dump-state beyond the level and the UI ("ads", "remoteConfig").
std::vector<std::pair<std::string, std::function<nlohmann::json(engine::Engine&)>>> ExtraStateSections();
// Writes the last rendered frame as PNG; false with an error line when nothing renders.
bool WriteScreenshot(engine::Engine& engine, const std::string& file);

}  // namespace rampline::cli
