#pragma once
// Base of the scene components that exist once per run (the application service):
// created on first use, kept across scene loads, and no longer handed out once the
// application quits or the instance is destroyed.
//
//   class AppService : public Singleton<AppService> {
//    public:
//     static constexpr const char* kFullTypeName = "rampline.app.AppService";
//   };
#include <cstdint>
#include <mutex>
#include <string>

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/EngineLog.h"
#include "engine/Object.h"

namespace rampline::app {

template <class T>
class Singleton : public engine::Component {
 public:
  // The instance, created on first use; null after shutdown or with no engine. The
  // refusal is said once: callers that ask every frame would otherwise flood the log.
  // A later engine of the same process (benchmarks and tools make several) starts
  // with no instance and without the shutdown mark of the one before.
  static T* Instance() {
    engine::Engine* engine = engine::Engine::Current();
    std::lock_guard lock(m_Lock);
    if (m_ShuttingDown && engine && engine->serial() != m_EngineSerial) ResetLocked();
    if (m_ShuttingDown) {
      if (!m_RefusalSaid) {
        m_RefusalSaid = true;
        engine::EngineLog::Warning(std::string("[Singleton] Instance '") + T::kFullTypeName +
                                   "' already destroyed. Returning null.");
      }
      return nullptr;
    }
    if (!engine) return nullptr;
    if (engine->serial() != m_EngineSerial) {
      m_Instance.reset();
      m_EngineSerial = engine->serial();
    }
    if (!m_Instance) {
      // One placed in a scene is held but not marked to survive scene loads.
      if (T* placed = engine->FindObjectOfType<T>()) {
        m_Instance = placed;
      } else {
        engine::SceneObject* object =
            engine->CreateObject(std::string(T::kFullTypeName) + " (Singleton)");
        m_Instance = object->AddComponent<T>();
        engine->DontDestroyOnLoad(object);
      }
    }
    return m_Instance.get();
  }

  static bool IsShuttingDown() { return m_ShuttingDown; }

  // Forgets the instance and the shutdown mark (tests that want a clean slate).
  static void ResetForNewEngine() {
    std::lock_guard lock(m_Lock);
    ResetLocked();
  }

  void OnApplicationQuit() override { MarkShutDown(); }
  void OnDestroy() override {
    engine::EngineLog::Info("I was killed? :(");
    MarkShutDown();
  }

 private:
  static void ResetLocked() {
    m_ShuttingDown = false;
    m_RefusalSaid = false;
    m_EngineSerial = 0;
    m_Instance.reset();
  }
  void MarkShutDown() {
    std::lock_guard lock(m_Lock);
    m_ShuttingDown = true;
    m_EngineSerial = engine().serial();
  }

  static inline bool m_ShuttingDown = false;
  static inline bool m_RefusalSaid = false;
  // The engine the instance and the shutdown mark belong to.
  static inline uint64_t m_EngineSerial = 0;
  static inline std::mutex m_Lock;
  static inline engine::Handle<T> m_Instance;
};

}  // namespace rampline::app
