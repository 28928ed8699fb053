#pragma once
// What --dump-state shows of adverts: the wrapper's flags and pacing keys, both
// mechanisms' counters and intervals, the banner slot, the provider's flags and the
// user's cancel rate, the test ad network's state and the global volume; and the
// game's remote switches with where each value came from ("remote" or "default").
#include <nlohmann/json.hpp>

namespace rampline::engine {
class Engine;
}

namespace rampline::app {

nlohmann::json DumpAdsState(engine::Engine& engine);
nlohmann::json DumpGameSwitches();

}  // namespace rampline::app
