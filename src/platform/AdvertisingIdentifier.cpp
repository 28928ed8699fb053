#include "platform/AdvertisingIdentifier.h"

#include <mutex>

namespace rampline::platform {
namespace {

struct State {
  std::mutex mutex;
  AdvertisingIdentifierAnswer answer;
  bool available = true;
};

State& StandIn() {
  static State state;
  return state;
}

}  // namespace

bool RequestAdvertisingIdentifierAsync(AdvertisingIdentifierCallback callback,
                                       const AdvertisingIdentifierDispatch& dispatch) {
  AdvertisingIdentifierAnswer answer;
  {
    State& state = StandIn();
    std::lock_guard lock(state.mutex);
    if (!state.available) return false;
    answer = state.answer;
  }
  if (!callback) return true;
  auto deliver = [callback = std::move(callback), answer = std::move(answer)] { callback(answer); };
  if (dispatch) {
    dispatch(std::move(deliver));
  } else {
    deliver();
  }
  return true;
}

void SetAdvertisingIdentifierStandIn(AdvertisingIdentifierAnswer answer, bool available) {
  State& state = StandIn();
  std::lock_guard lock(state.mutex);
  state.answer = std::move(answer);
  state.available = available;
}

}  // namespace rampline::platform
