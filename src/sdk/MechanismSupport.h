#pragma once
// What the advert mechanisms share: a call moved to the end of the frame (their failure
// events never come inside the call that caused them), and the re-read of their remote
// interval after every successful fetch for as long as the mechanism lives.
#include <functional>
#include <memory>

#include "engine/Routine.h"

namespace rampline::sdk {

// Runs `then` at the end of the current frame; as a routine of its owner, it goes with it.
engine::Routine AtEndOfFrame(std::function<void()> then);

// Calls `onFetched` after each successful remote fetch while `alive` holds.
class RemoteFetchWatch {
 public:
  RemoteFetchWatch() = default;
  RemoteFetchWatch(const RemoteFetchWatch&) = delete;
  RemoteFetchWatch& operator=(const RemoteFetchWatch&) = delete;
  ~RemoteFetchWatch() { Stop(); }

  // A second call while watching does nothing.
  void Watch(std::weak_ptr<bool> alive, std::function<void()> onFetched);
  void Stop();

 private:
  int token_ = 0;
};

}  // namespace rampline::sdk
