#pragma once
// Delayed answers of the stand-ins: the callback runs on the main loop after that many
// seconds of real time (simulated time in headless runs). Without a running engine it
// runs at once.
#include <functional>

namespace rampline::platform {

void AfterRealSeconds(float seconds, std::function<void()> callback);

}  // namespace rampline::platform
