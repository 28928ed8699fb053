/*
 * Carries text messages to components of named scene objects, at once or through a queue.
 * SendNativeMessage appends under a mutex; the installed engine system takes the whole queue in
 * PollEvents and passes each message to DeliverNativeMessage, which first collects the receivers
 * and then calls them. The queue belongs to the process, not to one engine.
 */
#include "platform/NativeMessages.h"

#include <functional>
#include <mutex>
#include <vector>

#include "engine/Engine.h"
#include "engine/EngineLog.h"

namespace rampline::platform {
namespace {

struct Message {
  std::string objectName;
  std::string operation;
  std::string argument;
};

std::mutex& QueueMutex() {
  static std::mutex mutex;
  return mutex;
}
std::vector<Message>& Queue() {
  static std::vector<Message> queue;
  return queue;
}

class NativeMessageSystem final : public engine::EngineSystem {
 public:
  void PollEvents(engine::Engine& engine) override {
    std::vector<Message> taken;
    {
      std::lock_guard lock(QueueMutex());
      // Swapping empties the queue under a short lock. A message sent by a receiver during
      // delivery lands in the emptied queue and waits for a later poll, where holding the lock
      // would deadlock.
      taken.swap(Queue());
    }
    for (const Message& m : taken) {
      if (!DeliverNativeMessage(engine, m.objectName, m.operation, m.argument)) {
        engine::EngineLog::Warning("native message '" + m.operation + "' for '" + m.objectName +
                                   "': no such object");
      }
    }
  }
};

}  // namespace

bool DeliverNativeMessage(engine::Engine& engine, std::string_view objectName,
                          std::string_view operation, std::string_view argument) {
  std::vector<engine::Handle<engine::Component>> receivers;
  std::function<void(engine::SceneObject&)> walk = [&](engine::SceneObject& object) {
    // An inactive object ends the walk for its whole subtree.
    if (!object.activeInHierarchy()) return;
    if (object.name() == objectName) {
      for (const auto& component : object.components()) {
        if (dynamic_cast<NativeMessageReceiver*>(component.get())) {
          // Receivers are collected before the first one is called, because a handler that changes
          // the scene would disturb the loops over components and children.
          receivers.emplace_back(component.get());
        }
      }
    }
    for (const auto& child : object.children()) walk(*child);
  };
  engine.ForEachRoot(walk);
  bool delivered = false;
  // A receiver may destroy objects while handling; the handles notice.
  for (const auto& receiver : receivers) {
    if (!receiver.IsUsable()) continue;
    // The handle yields a Component, so the receiver interface has to be looked up again; the walk
    // kept only components for which this cast succeeds.
    dynamic_cast<NativeMessageReceiver*>(receiver.get())->OnNativeMessage(operation, argument);
    delivered = true;
  }
  return delivered;
}

void SendNativeMessage(std::string objectName, std::string operation, std::string argument) {
  std::lock_guard lock(QueueMutex());
  Queue().push_back({std::move(objectName), std::move(operation), std::move(argument)});
}

void InstallNativeMessages(engine::Engine& engine) {
  if (!engine.GetSystem<NativeMessageSystem>()) {
    engine.AddSystem(std::make_unique<NativeMessageSystem>());
  }
}

}  // namespace rampline::platform
