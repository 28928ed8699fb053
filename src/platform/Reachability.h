#pragma once
// Whether the device can reach the internet, as the operating system reports it.
// The desktop build has no radio to ask: it answers reachable unless the stand-in
// settings or a test say otherwise. An Android backend asks the connectivity service.
namespace rampline::platform {

enum class NetworkReachability { NotReachable = 0, ReachableViaCarrier = 1, ReachableViaLocalArea = 2 };

NetworkReachability InternetReachability();
void SetInternetReachability(NetworkReachability reachability);

}  // namespace rampline::platform
