#pragma once
// The device's advertising identifier with its tracking flag, asked asynchronously (the
// phone answers from its advertising service on another thread). The desktop stand-in
// answers from its settings on the main-thread queue; when the platform cannot answer at
// all, the request is refused at once.
#include <functional>
#include <string>

namespace rampline::platform {

struct AdvertisingIdentifierAnswer {
  std::string identifier;  // empty when the device gives none
  bool trackingEnabled = false;
  std::string error;  // empty on success
};

using AdvertisingIdentifierCallback = std::function<void(const AdvertisingIdentifierAnswer&)>;
// The answer is delivered through `dispatch` (the framework passes its main-thread queue).
using AdvertisingIdentifierDispatch = std::function<void(std::function<void()>)>;

// False when the request is refused at once (the callback is then never called).
bool RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback,
                                       const AdvertisingIdentifierDispatch& dispatch);

// What the stand-in answers; `available` false makes every request refused.
void SetAdvertisingIdentifierStandIn(AdvertisingIdentifierAnswer answer, bool available = true);

}  // namespace rampline::platform
