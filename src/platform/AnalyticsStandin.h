#pragma once
// Stand-in for the native analytics class ("com.ardenza.sdk.firebase.core.Analytics"):
// records every event, user property and collection switch in
// "standins/analytics.jsonl" and answers the app-instance id (setting "analytics" /
// "appInstanceId") and the installation token by messages to "FirebaseManager".
namespace rampline::platform {

class AnalyticsStandin {
 public:
  static constexpr const char* kClassName = "com.ardenza.sdk.firebase.core.Analytics";
  static constexpr const char* kCallbackObject = "FirebaseManager";
  static void Install();
};

}  // namespace rampline::platform
