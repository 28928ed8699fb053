#pragma once
// The social network's SDK, used only for its start and its privacy flags. This
// desktop build has our stand-in: Init completes after the "socialSdk" setting
// "initSeconds" (default 0.2 s of real time); every call is recorded in
// "standins/socialSdk.jsonl".
#include <functional>
#include <string>
#include <vector>

namespace rampline::platform {

struct SocialSdkInitOptions {
  std::string appId;
  std::string clientToken;
  bool cookie = true;
  bool logging = true;
  bool status = true;
  bool xfbml = false;
  bool frictionlessRequests = true;
  std::string authResponse;
  std::string javascriptSDKLocale = "en_US";
};

class SocialSdk {
 public:
  static void Init(const SocialSdkInitOptions& options, std::function<void()> onInitComplete);
  static bool IsInitialized();
  static void SetDataProcessingOptions(const std::vector<std::string>& options);
  static void SetAdvertiserTrackingEnabled(bool enabled);
  // A new engine in the same process (tests): not initialised.
  static void Reset();
};

}  // namespace rampline::platform
