#pragma once
// The channel by which the native side (on a phone, the platform's own classes; here
// our stand-ins) calls back into the game: it names a scene object and an operation
// and passes one string argument. Every component of an active object of that name
// that takes native messages receives it, on the main thread.
#include <string>
#include <string_view>

namespace rampline::engine {
class Engine;
}

namespace rampline::platform {

// Implemented by components that the native side calls back.
class NativeMessageReceiver {
 public:
  virtual ~NativeMessageReceiver() = default;
  virtual void OnNativeMessage(std::string_view operation, std::string_view argument) = 0;
};

// Main thread: delivers now to every receiver on an active object named `objectName`;
// false (and nothing happens) when there is none.
bool DeliverNativeMessage(engine::Engine& engine, std::string_view objectName,
                          std::string_view operation, std::string_view argument);

// Any thread: queued and delivered at the start of the next frame of the engine the
// queue was installed on. An object that is not there then gets a warning line.
void SendNativeMessage(std::string objectName, std::string operation, std::string argument);
// Adds the engine system that drains the queue each frame. Idempotent per engine.
void InstallNativeMessages(engine::Engine& engine);

}  // namespace rampline::platform
