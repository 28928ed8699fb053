#pragma once
// The level controller's phase and counters as JSON, for --dump-state and tests.
#include <nlohmann/json.hpp>

namespace rampline::engine {
class Engine;
}

namespace rampline::game {

// {"stage": N, "phase": ..., "_score": ..., ...}; {"stage": N, "phase": "none"}
// when no level controller is loaded.
nlohmann::json DumpLevelState(rampline::engine::Engine& engine);

}  // namespace rampline::game
