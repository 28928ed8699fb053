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
#include <utility>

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

// The cross-promotion connector's form: an answer with an error text instead of none.
struct AdvertisingIdentifierAnswer {
  std::string identifier;  // empty when the device gives none
  bool trackingEnabled = false;
  std::string error;  // empty on success
};
using AdvertisingIdentifierCallback = std::function<void(const AdvertisingIdentifierAnswer&)>;
// How a scripted answer is delivered (the framework passes its main-thread queue).
using AdvertisingIdentifierDispatch = std::function<void(std::function<void()>)>;

// False when the request is refused at once (the callback is then never called). The
// platform's answer comes on the main loop; a scripted one through `dispatch`.
bool RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback,
                                       const AdvertisingIdentifierDispatch& dispatch);
// Scripts the answer (tests); `available` false refuses every request.
void SetAdvertisingIdentifierStandIn(AdvertisingIdentifierAnswer answer, bool available = true);

}  // namespace rampline::platform
