#pragma once
// Stand-in for the native remote-configuration bridge
// ("com.ardenza.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig"). Its values come
// from the --remote-config file (read at every fetch), else from the HTTP address in
// the "remoteConfig" settings ("url"), as one JSON object of keys and values. It
// answers by messages to the object "FirebaseRemoteConfig": as an entry list
// ("answer": "entries", the default; OnFetchSucceeded, then getRemoteConfigs) or as the
// text itself ("answer": "json"; ConfigJsonReceiver). A missing or unreadable file, a
// text over 1 MiB, an error status, a time-out or an address that is not http(s) is
// OnFetchFailed; so is text that is no JSON object when answering entries. Every call
// is recorded in "standins/remoteConfig.jsonl".
#include <cstddef>
#include <functional>
#include <string>

namespace rampline::platform {

struct HttpAnswer {
  bool completed = false;  // false: no answer (time-out, network, refused address)
  int status = 0;
  std::string body;
  std::string error;
};
// The program's HTTP client, handed in by a layer that has one; it calls back on the
// main thread, exactly once.
using HttpGet = std::function<void(const std::string& url, std::function<void(HttpAnswer)> done)>;

class RemoteConfigStandin {
 public:
  static constexpr const char* kClassName =
      "com.ardenza.sdk.firebaseremoteconfig.NativeFirebaseRemoteConfig";
  static constexpr const char* kCallbackObject = "FirebaseRemoteConfig";
  static constexpr std::size_t kMaxAnswerBytes = 1u << 20;

  // Registers the native class (idempotent).
  static void Install();
  static void SetHttpGet(HttpGet get);
};

}  // namespace rampline::platform
