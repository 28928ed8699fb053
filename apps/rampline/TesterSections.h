#pragma once
// The QA panel's sections that only the program can fill, knowing every layer: the game
// wrapper's pacing with its advert buttons (through the application service, as the game
// calls it) and the cross-promotion page; and the panel's part of --dump-state.
#include <nlohmann/json.hpp>

namespace rampline::engine {
class Engine;
}

namespace rampline::cli {

// Adds the sections and starts keeping log lines for the panel. Idempotent.
void InstallTesterSections();
bool TesterGuiPresent(engine::Engine& engine);
nlohmann::json DumpTesterGuiState(engine::Engine& engine);

}  // namespace rampline::cli
