#pragma once
// A behaviour attached to a scene object. The engine calls the virtual
// callbacks below; a component whose object is inactive, that is disabled or
// whose destruction was requested gets no frame, step or contact callbacks.
#include <cstddef>
#include <string>

#include "engine/Contact.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace rampline::engine {

class Engine;
class SceneObject;
class Transform;

class Component : public Object {
 public:
  ~Component() override = default;

  // Once, when the component first exists on an active object (after the
  // fields of its scene or template file are set and references resolved).
  virtual void OnCreate() {}
  virtual void OnEnable() {}
  virtual void OnDisable() {}
  // Once, before the component's first frame or physics step.
  virtual void OnFirstFrame() {}
  virtual void OnFrame() {}
  // Every fixed step (0.02 s of scaled time), before the physics world steps.
  virtual void OnPhysicsStep() {}
  // After every canvas and camera moved: for followers (cameras) that must see final positions.
  virtual void OnLateFrame() {}
  virtual void OnContactBegin(const Contact& /*contact*/) {}
  virtual void OnTriggerEnter(const TriggerContact& /*other*/) {}
  virtual void OnTriggerExit(const TriggerContact& /*other*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  // The window (on a phone, the application) gained or lost the input focus.
  virtual void OnApplicationFocus(bool /*focused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDestroy() {}

  SceneObject& sceneObject() const { return *owner_; }
  Transform& transform() const;
  Engine& engine() const;
  const std::string& typeName() const { return typeName_; }

  bool enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, on an object active in the hierarchy, not being destroyed.
  bool IsActiveAndEnabled() const;

  // Runs `routine` on the main loop until it ends, the component is destroyed
  // or its object is deactivated.
  RoutineHandle StartRoutine(Routine routine);
  void StopRoutine(RoutineHandle handle);
  void StopAllRoutines();

 private:
  friend class SceneObject;
  friend class SceneBuilder;
  friend class Engine;
  SceneObject* owner_ = nullptr;
  std::string typeName_;
  bool enabled_ = true;
  bool created_ = false;     // OnCreate ran
  bool started_ = false;     // OnFirstFrame ran
  bool enableNotified_ = false;  // OnEnable ran without a matching OnDisable
  size_t liveIndex_ = static_cast<size_t>(-1);  // slot in the engine's component list
};

}  // namespace rampline::engine
