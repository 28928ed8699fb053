#pragma once
// The "crossPromo" section of --dump-state: whether the service runs, each ad unit's
// queues (size, rotation cursor, entries waiting for their files) and availability, the
// main menu's square and the web-view adverts on screen.
#include <nlohmann/json.hpp>

namespace rampline::engine {
class Engine;
}

namespace rampline::cli {

nlohmann::json DumpCrossPromoState(engine::Engine& engine);

}  // namespace rampline::cli
