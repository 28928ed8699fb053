#pragma once
// The operating system's advertising identifier and its tracking flag, asked
// asynchronously and answered on the main thread: the identifier and whether tracking
// is allowed, or nothing when the device has none. The desktop stand-in answers from
// the "advertisingIdentifier" settings: "tracking" "on", "limited" or "none" (the
// default: a desktop has no advertising identifier), "id", and "delaySeconds" (default
// 0.05). The identifier is never logged or recorded.
#include <functional>
#include <optional>
#include <string>

namespace rampline::platform {

struct AdvertisingIdInfo {
  std::string identifier;
  bool trackingEnabled = false;
};

class AdvertisingIdentifier {
 public:
  using Answer = std::function<void(std::optional<AdvertisingIdInfo>)>;
  // Whether this platform can give an identifier at all; false: Request never answers.
  static bool IsAvailable();
  static void Request(Answer answer);
  // Replaces the desktop answer (tests of platforms that answer twice or late); an empty
  // function restores it.
  static void SetSource(std::function<void(Answer)> source);
};

}  // namespace rampline::platform
