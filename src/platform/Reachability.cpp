/*
 * Holds the reported network state in one atomic, so threads can set and read it without a lock.
 */
#include "platform/Reachability.h"

#include <atomic>

namespace rampline::platform {
namespace {
std::atomic<NetworkReachability> current{NetworkReachability::ReachableViaLocalArea};
}  // namespace

NetworkReachability InternetReachability() { return current.load(); }
void SetInternetReachability(NetworkReachability reachability) { current.store(reachability); }

}  // namespace rampline::platform
