#pragma once
// The game keeps a few things process-wide: the app service singleton and the
// factories of its wrapper, the remote scene order, the loaded settings asset and
// the haptics backend. Every test world starts and ends with them fresh, so no
// test sees another's state.
#include <chrono>
#include <cstdint>
#include <filesystem>

#include "app/AppService.h"
#include "engine/Clocks.h"
#include "engine/Engine.h"
#include "engine/PreferenceStore.h"
#include "game/constants/GameSettings.h"
#include "game/constants/SceneOrderManager.h"
#include "platform/Haptics.h"

namespace rampline::game {

inline void ResetGameGlobals() {
  platform::SetHaptics(nullptr);
  app::AppService::SetFactories(nullptr, nullptr);
  app::AppService::ResetForNewEngine();
  SceneOrderManager::Reset();
  GameSettings::Reset();
}

// The engine settings of a game test world: content from `root`, preferences in
// memory, and fake clocks, the UTC one at `nowSeconds` since the epoch. The clocks
// stay reachable through `utc` and `mono` after the engine takes them.
struct FakeClockConfig {
  engine::EngineConfig config;
  engine::FakeUtcClock* utc = nullptr;
  engine::FakeMonotonicClock* mono = nullptr;
};

inline FakeClockConfig MakeFakeClockConfig(const std::filesystem::path& root, int64_t nowSeconds,
                                           uint64_t seed) {
  FakeClockConfig out;
  out.config.contentRoot = root;
  out.config.prefs = engine::MakeMemoryPreferenceStore();
  auto utc = std::make_unique<engine::FakeUtcClock>(
      std::chrono::system_clock::time_point(std::chrono::seconds(nowSeconds)));
  out.utc = utc.get();
  out.config.utcClock = std::move(utc);
  auto mono = std::make_unique<engine::FakeMonotonicClock>();
  out.mono = mono.get();
  out.config.monoClock = std::move(mono);
  out.config.seed = seed;
  return out;
}

}  // namespace rampline::game
