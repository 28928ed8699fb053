#pragma once
// Base of the scene components that exist once per run (the application service):
// created on first use, kept across scene loads, and no longer handed out once the
// application quits or the instance is destroyed.
//
//   class AppService : public Singleton<AppService> {
//    public:
//     static constexpr const char* kFullTypeName = "rampline.app.AppService";
//   };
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
  // The instance, created on first use; null after shutdown or with no engine.
  static T* Instance() {
    if (m_ShuttingDown) {
      engine::EngineLog::Warning(std::string("[Singleton] Instance '") + T::kFullTypeName +
                                 "' already destroyed. Returning null.");
      return nullptr;
    }
    std::lock_guard lock(m_Lock);
    if (!m_Instance) {
      engine::Engine* engine = engine::Engine::Current();
      if (!engine) return nullptr;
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

  // A new engine in the same process (tests, tools) starts with no instance and
  // without the shutdown mark of the previous one.
  static void ResetForNewEngine() {
    std::lock_guard lock(m_Lock);
    m_ShuttingDown = false;
    m_Instance.reset();
  }

  void OnApplicationQuit() override { m_ShuttingDown = true; }
  void OnDestroy() override {
    engine::EngineLog::Info("I was killed? :(");
    m_ShuttingDown = true;
  }

 private:
  static inline bool m_ShuttingDown = false;
  static inline std::mutex m_Lock;
  static inline engine::Handle<T> m_Instance;
};

}  // namespace rampline::app
