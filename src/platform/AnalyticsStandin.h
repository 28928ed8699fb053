#pragma once
// Stand-in for the native analytics class ("com.ardenza.sdk.firebase.core.Analytics"):
// records every event, user property and collection switch in
// "standins/analytics.jsonl" and answers the app-instance id (setting "analytics" /
// "appInstanceId") and the installation token by messages to "FirebaseManager".
#include <cstddef>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <vector>

namespace rampline::platform {

class AnalyticsStandin {
 public:
  static constexpr std::size_t kRecentEvents = 50;
  static constexpr const char* kClassName = "com.ardenza.sdk.firebase.core.Analytics";
  static constexpr const char* kCallbackObject = "FirebaseManager";
  static void Install();
  // The last kRecentEvents events as recorded ({"time", "event", "collection",
  // "parameters"}), oldest first; and the collection switch (empty until set).
  static std::vector<nlohmann::json> RecentEvents();
  static std::optional<bool> Collection();
};

}  // namespace rampline::platform
