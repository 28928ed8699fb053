#pragma once
// Puts every stand-in of this build in place for one run: reads "standins.json", adds
// the native message channel and the web-view advert screen to the engine, and registers
// the native classes (remote configuration, analytics, device utility, privacy popup).
#include "platform/StandinSettings.h"

namespace rampline::engine {
class Engine;
}

namespace rampline::platform {

void InstallStandins(engine::Engine& engine, const StandinOptions& options);

}  // namespace rampline::platform
