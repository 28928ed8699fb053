#pragma once
// The SDK's parts of --dump-state: "consent" (each consent type's status), "sdk" (the
// start-up states reached) and "remoteConfig" (its state, where values come from, and
// every key read or fetched with its value and origin). The developer key of the local
// configuration is never among them.
#include <nlohmann/json.hpp>

namespace rampline::sdk {

nlohmann::json DumpConsentState();
nlohmann::json DumpSdkState();
nlohmann::json DumpRemoteConfigState();

}  // namespace rampline::sdk
