#pragma once
// Stand-in for the publisher's native push-messaging class
// ("com.ardenza.plugins.firebase.messaging.ArdenzaFirebaseMessagingService") and for the
// launch intent's extras of the current activity. It answers from the "push" section of
// the stand-ins' settings:
//   "token": the push token ("" or absent: a generated one), "tokenDelay": seconds,
//   "tokenFailure": a message (the fetch fails with it instead),
//   "launchExtras": {key: text, ...} (absent: the app was not opened by a notification),
//   "messages": [{"at": seconds, "message": {...}}] (delivered while the game runs).
// Calls are recorded in "standins/push.jsonl" with their names only: tokens and message
// contents are personal data and never written.
namespace rampline::platform {

class PushMessagingStandin {
 public:
  static constexpr const char* kClassName =
      "com.ardenza.plugins.firebase.messaging.ArdenzaFirebaseMessagingService";
  // The static field naming the object the native side answers.
  static constexpr const char* kObjectNameField = "gameObjectName";
  static constexpr const char* kObjectName = "FirebaseMessagingCallbacks";
  // The current activity, asked for the extras of the intent that launched the app.
  static constexpr const char* kActivityClassName = "rampline.platform.CurrentActivity";
  static void Install();
};

}  // namespace rampline::platform
