/*
 * Defers a call to the frame's end through a coroutine, and keeps at most one subscription to the
 * fetch event, with token 0 meaning none.
 */
#include "sdk/MechanismSupport.h"

#include "sdk/FirebaseRemoteConfig.h"

namespace rampline::sdk {

engine::Routine AtEndOfFrame(std::function<void()> then) {
  co_await engine::EndOfFrame{};
  then();
}

void RemoteFetchWatch::Watch(std::weak_ptr<bool> alive, std::function<void()> onFetched) {
  if (token_ != 0) return;
  token_ = FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Subscribe(
      [alive = std::move(alive), onFetched = std::move(onFetched)] {
        if (alive.lock()) onFetched();
      });
}

void RemoteFetchWatch::Stop() {
  if (token_ != 0) FirebaseRemoteConfig::FirebaseRemoteConfigFetchedSuccessfulEvent.Unsubscribe(token_);
  // Back at zero, Watch may subscribe again and a repeated Stop does nothing.
  token_ = 0;
}

}  // namespace rampline::sdk
