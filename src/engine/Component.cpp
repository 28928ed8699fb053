/*
 * Forwards a component's requests to its owning object and the engine, and keeps OnEnable and
 * OnDisable paired when the enabled flag changes.
 */
#include "engine/Component.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace rampline::engine {

Transform& Component::transform() const { return owner_->transform(); }
Engine& Component::engine() const { return owner_->engine(); }

void Component::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  if (enabled && owner_) owner_->engine().NoteMayStart();
  // Before OnCreate, or on an inactive object, only the flag changes: activation reads it later
  // and sends OnEnable then. This test also keeps owner_ from being read while it is null.
  if (!created_ || IsDestroyRequested() || !owner_->activeInHierarchy()) return;
  if (enabled && !enableNotified_) {
    enableNotified_ = true;
    OnEnable();
  } else if (!enabled && enableNotified_) {
    enableNotified_ = false;
    OnDisable();
  }
}

bool Component::IsActiveAndEnabled() const {
  return enabled_ && created_ && !IsDestroyRequested() && owner_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
  return engine().routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) { engine().routines().Stop(handle); }
void Component::StopAllRoutines() { engine().routines().StopOwnedBy(this); }

}  // namespace rampline::engine
