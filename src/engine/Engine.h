#pragma once
// The engine of one running game: clock, input, randomness, preference store,
// assets, loaded scenes, object lifetime, routines, systems, and the main loop.
//
// One frame, in order: input, fixed physics steps (components' OnPhysicsStep,
// then each system's FixedStep, which delivers contacts and triggers), first-frame
// callbacks, frame callbacks, routines, late callbacks, systems' LateFrame, late
// work (deferred destroys, scene swap), render, end-of-frame routines.
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Assets.h"
#include "engine/Clocks.h"
#include "engine/EngineSystem.h"
#include "engine/Event.h"
#include "engine/Input.h"
#include "engine/Math.h"
#include "engine/PreferenceStore.h"
#include "engine/Random.h"
#include "engine/Routine.h"
#include "engine/Scene.h"
#include "engine/SceneObject.h"
#include "engine/Template.h"
#include "engine/Time.h"

namespace rampline::engine {

struct EngineConfig {
  std::filesystem::path contentRoot;
  std::unique_ptr<PreferenceStore> prefs;     // memory store when null
  std::unique_ptr<UtcClock> utcClock;         // system clock when null
  std::unique_ptr<MonotonicClock> monoClock;  // steady clock when null
  uint64_t seed = 1;
};

// Screen size and the safe area, in pixels; the window backend keeps them current.
// A phone held upright until a renderer or the host says otherwise.
struct Screen {
  int width = 540;
  int height = 960;
  float dpi = 96.f;
  // Insets of the safe area from each edge.
  float safeLeft = 0.f, safeRight = 0.f, safeTop = 0.f, safeBottom = 0.f;
};

// A scene load in progress; done once the new scene's objects exist.
struct SceneLoadOperation {
  std::string sceneName;
  bool isDone = false;
  bool failed = false;
};

class Engine {
 public:
  explicit Engine(EngineConfig config);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine of the running game (the last one made); for code with no object at hand.
  static Engine* Current();

  // Something may now be ready for its first-frame call (a component created, enabled
  // or added, an object activated): the next frame looks through the waiting ones.
  // The waiting list is not walked in frames where nothing of the kind happened.
  void NoteMayStart() { ++startEpoch_; }
  // A number no other engine of this process had or will have; process-wide state
  // (the singletons) tells by it whether it still belongs to the engine it was made for.
  uint64_t serial() const { return serial_; }

  Time& time() { return time_; }
  // Where the last frame's time went, in milliseconds of the steady clock: events,
  // physics steps with their contacts, the components' callbacks and routines, the
  // systems' late work (the UI's pointer dispatch, the framework) with the deferred
  // destroys and scene swap, and drawing. The frame overlay shows them.
  struct FrameTimings {
    double events = 0, physics = 0, scripts = 0, late = 0, render = 0, total = 0;
  };
  const FrameTimings& lastFrameTimings() const { return timings_; }
  Input& input() { return input_; }
  Random& random() { return random_; }
  // A stream of its own for decoration (flicker phases, sway offsets): derived from
  // the same seed, so a run stays repeatable, but adding a decoration to a scene
  // never shifts the draws gameplay makes from random().
  Random& decorationRandom() { return decorationRandom_; }
  PreferenceStore& prefs() { return *prefs_; }
  Assets& assets() { return assets_; }
  RoutineScheduler& routines() { return routines_; }
  const UtcClock& utc() const { return *utc_; }
  const MonotonicClock& monotonic() const { return *mono_; }
  Screen& screen() { return screen_; }

  // Objects.
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // Copies a template; null (and an error line) when the template is broken.
  SceneObject* Instantiate(const Template& source, const Vec3& position, const Quat& rotation,
                           SceneObject* parent = nullptr);
  SceneObject* Instantiate(const Template& source, SceneObject* parent = nullptr);
  // At the end of this frame, or after `delay` seconds (scaled, or real when `unscaled`).
  void Destroy(SceneObject* object, float delay = 0.f, bool unscaled = false);
  void Destroy(Component* component, float delay = 0.f);
  void DontDestroyOnLoad(SceneObject* object);

  // Scenes: content/scenes/NAME.json. Loading replaces the current scene at the
  // end of the frame; a name with no file is an error line and changes nothing.
  std::shared_ptr<SceneLoadOperation> LoadScene(const std::string& name);
  bool SceneExists(std::string_view name) const;
  Scene* activeScene() { return activeScene_.get(); }
  std::string activeSceneName() const { return activeScene_ ? activeScene_->name() : ""; }
  Event<const std::string&> sceneLoaded;
  // A load that did not happen (no file, or a broken one), after its error line.
  Event<const std::string&> sceneLoadFailed;
  // Builds a scene right now (tests, tools); false with an error line on failure.
  bool LoadSceneNow(const std::string& name);

  // Look-ups across the loaded scenes (the active one and the survivors).
  SceneObject* FindObject(std::string_view name, bool includeInactive = false);
  SceneObject* FindWithTag(std::string_view tag);
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag);
  // "Canvas/Menu/Start": a root by name, then down its children.
  SceneObject* FindByPath(std::string_view path);
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) {
    T* found = nullptr;
    ForEachRoot([&](SceneObject& root) {
      if (!found) found = root.GetComponentInChildren<T>(includeInactive);
    });
    return found;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    std::vector<T*> out;
    ForEachRoot([&](SceneObject& root) {
      for (T* t : root.GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    });
    return out;
  }
  void ForEachRoot(const std::function<void(SceneObject&)>& visit);
  // Every live component of type T, active or not, in creation order, from an index
  // kept current as components come and go: for systems that look every frame.
  template <class T>
  std::vector<T*> ComponentsOfType() {
    std::vector<T*> out;
    ForEachComponentOfType<T>([&out](T& c) { out.push_back(&c); });
    return out;
  }
  // The same components without building a list; those added during the walk wait
  // for the next one, those destroyed during it are skipped.
  template <class T, class F>
  void ForEachComponentOfType(F&& visit) {
    TypeIndex& index = IndexOf<T>();
    const size_t count = index.items.size();
    for (size_t i = 0; i < count; ++i) {
      Component* c = index.items[i];
      if (c && !c->IsDestroyRequested()) visit(*static_cast<T*>(c));
    }
  }

  // Systems.
  template <class T>
  T* AddSystem(std::unique_ptr<T> system) {
    T* raw = system.get();
    systems_.push_back(std::move(system));
    return raw;
  }
  template <class T>
  T* GetSystem() const {
    for (const auto& s : systems_) {
      if (auto* t = dynamic_cast<T*>(s.get())) return t;
    }
    return nullptr;
  }

  // The loop.
  void RunFrame(double realDeltaSeconds);
  // Application going to (true) or coming back from (false) the background. While
  // paused, RunFrame only pumps events (no callbacks, physics, routines, timers or
  // rendering); the real clock, time().realtimeSinceStartup(), goes on.
  void SetApplicationPaused(bool paused);
  bool applicationPaused() const { return paused_; }
  // Tells every component of a pause (or its end) without stopping the loop: for an
  // overlay of the platform's own that runs on this loop and must stay drawn and
  // answerable while the game behind it is told it is paused (the privacy popup).
  void NotifyApplicationPause(bool paused);
  // The input focus came (true) or went (false); told before any pause it causes.
  void SetApplicationFocus(bool focused);
  bool applicationFocused() const { return focused_; }
  void RequestQuit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // Application quit notice to every component, then every object destroyed.
  void Shutdown();

  // Component bookkeeping (SceneObject calls these).
  void RegisterComponent(Component& component);
  void ForgetComponent(Component& component);
  void ActivateSubtree(SceneObject& object);
  void DeactivateSubtree(SceneObject& object);
  int componentCount() const;

 private:
  friend class SceneBuilder;
  struct DelayedDestroy {
    Handle<SceneObject> object;
    Handle<Component> component;
    double due;
    bool unscaled;
  };

  void StartPending();
  void RunFixedSteps(int steps);
  void RunLateWork();
  void ProcessDestroys();
  void DestroyNow(SceneObject& object);
  void DestroyComponentNow(Component& component);
  void NotifyDisable(SceneObject& object);
  void NotifyDestroy(SceneObject& object);
  void SwapScene();
  void UnloadScene(Scene& scene);
  void AdoptRoot(std::unique_ptr<SceneObject> root, Scene& scene);
  void CompactComponents();
  // By index: a system may add another (a lazily made helper) while the list is walked,
  // which would move the list under a range loop. One added now runs in this pass too.
  template <class F>
  void ForEachSystem(F&& f) {
    for (size_t i = 0; i < systems_.size(); ++i) f(*systems_[i]);
  }

  uint64_t serial_;
  uint64_t startEpoch_ = 1;
  uint64_t startScannedEpoch_ = 0;  // the epoch StartPending last walked the list at
  Time time_;
  Input input_;
  Random random_;
  Random decorationRandom_;
  std::unique_ptr<PreferenceStore> prefs_;
  std::unique_ptr<UtcClock> utc_;
  std::unique_ptr<MonotonicClock> mono_;
  Assets assets_;
  RoutineScheduler routines_;
  Screen screen_;

  std::unique_ptr<Scene> activeScene_;
  std::unique_ptr<Scene> survivors_;  // objects that outlive scene loads
  FrameTimings timings_;
  std::shared_ptr<SceneLoadOperation> pendingLoad_;

  std::vector<Component*> live_;  // every attached component, in creation order
  // Per type asked for: the live components of that type, in creation order (null
  // where one went, until the end of the frame).
  struct TypeIndex {
    bool (*matches)(const Component&) = nullptr;
    std::vector<Component*> items;
    bool hasHoles = false;
  };
  static size_t NewTypeSlot();
  template <class T>
  static size_t TypeSlot() {
    static const size_t slot = NewTypeSlot();
    return slot;
  }
  template <class T>
  TypeIndex& IndexOf() {
    const size_t slot = TypeSlot<T>();
    if (slot >= typeIndex_.size()) typeIndex_.resize(slot + 1);
    if (!typeIndex_[slot]) {
      auto index = std::make_unique<TypeIndex>();
      index->matches = [](const Component& c) {
        // Every component is a Component: no cast (GCC warns on a cast that cannot fail).
        if constexpr (std::is_same_v<T, Component>) {
          (void)c;
          return true;
        } else {
          return dynamic_cast<const T*>(&c) != nullptr;
        }
      };
      for (Component* c : live_) {
        if (c && index->matches(*c)) index->items.push_back(c);
      }
      typeIndex_[slot] = std::move(index);
    }
    return *typeIndex_[slot];
  }
  std::vector<std::unique_ptr<TypeIndex>> typeIndex_;  // by TypeSlot
  // Subsets of live_ in the same order: components that may want a frame, a
  // physics step or a late frame, and those not started yet (null where one left).
  enum CallbackList : size_t { kFrameList, kStepList, kLateFrameList, kUnstartedList };
  std::vector<Component*> callbacks_[Component::kCallbackLists];
  bool callbackHoles_[Component::kCallbackLists] = {};
  void DropCallback(size_t list, size_t slot);
  template <class F>
  void ForEachCallback(size_t list, uint8_t unusedBit, F&& call);
  bool liveHasHoles_ = false;
  std::vector<Handle<SceneObject>> destroyQueue_;
  std::vector<Handle<Component>> componentDestroyQueue_;
  std::vector<DelayedDestroy> delayed_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;

  bool paused_ = false;
  bool focused_ = true;
  bool quitRequested_ = false;
  bool shutDown_ = false;
};

}  // namespace rampline::engine
