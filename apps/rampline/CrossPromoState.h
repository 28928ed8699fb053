#pragma once
// The "crossPromo" section of --dump-state: whether the service runs, each ad unit's
// queues (size, rotation cursor, entries waiting for their files) and availability, the
// main menu's square and the web-view adverts on screen.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rampline::engine {
class Engine;
}

namespace rampline::cli {

nlohmann::json DumpCrossPromoState(engine::Engine& engine);
// One line per unit's queue and one per creative in it with its state (the QA panel).
std::vector<std::string> DescribeCrossPromoCreatives();

}  // namespace rampline::cli
