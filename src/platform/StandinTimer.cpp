/*
 * Turns a delay into a routine on the current engine that waits and then calls back; with no
 * engine the callback has run before AfterRealSeconds returns.
 */
#include "platform/StandinTimer.h"

#include "engine/Engine.h"
#include "engine/Routine.h"

namespace rampline::platform {
namespace {
// Both parameters are taken by value because the coroutine outlives the call that starts it.
engine::Routine Delayed(float seconds, std::function<void()> callback) {
  if (seconds > 0.f) {
    co_await engine::WaitRealSeconds{seconds};
  } else {
    co_await engine::NextFrame{};
  }
  callback();
}
}  // namespace

void AfterRealSeconds(float seconds, std::function<void()> callback) {
  engine::Engine* engine = engine::Engine::Current();
  if (!engine) {
    callback();
    return;
  }
  (void)engine->routines().Start(Delayed(seconds, std::move(callback)));
}

}  // namespace rampline::platform
