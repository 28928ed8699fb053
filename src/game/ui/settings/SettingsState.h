#pragma once
// The settings screen as --dump-state reports it: which face the sound switch
// shows, which language button is marked, and the language the service has active.
#include <nlohmann/json.hpp>

namespace rampline::engine {
class Engine;
}

namespace rampline::game {

// {"soundSwitch": "on"|"off"|null, "markedLanguage": NAME|null, "activeLanguage": NAME|null}
// (null where the scene has no such part; "markedLanguages" lists every marked
// button when more than one is).
nlohmann::json DumpSettingsState(engine::Engine& engine);

}  // namespace rampline::game
