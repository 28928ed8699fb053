#pragma once
// Puts the SDK's analytics side in place before the framework starts: the crash-report
// and push-messaging services (framework services), the impression tracker the ad
// provider makes, and the services-only test the analytics bridge and messaging ask.
#include <nlohmann/json.hpp>

namespace rampline::engine {
class Engine;
}

namespace rampline::sdk {

// The local configuration key naming the impression-data server.
inline constexpr const char* kImpressionServerKey = "ImpressionDataServerUrl";

void RegisterAnalyticsTypes();

// The pending impressions and the upload state, for --dump-state.
nlohmann::json DumpImpressionState(engine::Engine& engine);

}  // namespace rampline::sdk
