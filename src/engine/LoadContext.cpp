/*
 * Tracks the position inside a content file and postpones object references until their targets
 * exist. PathScope objects push and pop path segments as the reader descends, and Fail puts that
 * path into its error. DeferReference stores each reference with its scope and path;
 * ResolveReferences later looks them up in order.
 */
#include "engine/LoadContext.h"

#include "engine/Engine.h"
#include "engine/SceneObject.h"

namespace rampline::engine {

LoadContext::LoadContext(Engine& engine, std::string file)
    : engine_(&engine), file_(std::move(file)) {
  // The file's own scope sits at the bottom, so scopes_.back() is valid from the start.
  scopes_.push_back(std::make_shared<IdScope>());
}

Assets& LoadContext::assets() const { return engine_->assets(); }

std::string LoadContext::path() const {
  if (resolving_) return resolvingPath_;
  std::string p = "$";
  for (const auto& s : segments_) p += s;
  return p;
}

void LoadContext::Fail(const std::string& message) const {
  throw ContentError(file_, path(), message);
}

LoadContext::PathScope::PathScope(LoadContext& ctx, std::string_view key) : ctx_(ctx) {
  ctx_.segments_.push_back("." + std::string(key));
}

LoadContext::PathScope::PathScope(LoadContext& ctx, size_t index) : ctx_(ctx) {
  ctx_.segments_.push_back("[" + std::to_string(index) + "]");
}

void LoadContext::DeferReference(std::string ref, std::function<void(SceneObject*)> assign) {
  // Scope and path are captured now, as both may have been popped by the time the reference
  // resolves.
  deferred_.push_back(Deferred{scopes_.back(), std::move(ref), path(), std::move(assign)});
}

void LoadContext::ResolveReferences() {
  // Assignments may defer more (nested templates resolve themselves), so walk by index.
  for (size_t i = 0; i < deferred_.size(); ++i) {
    // A copy, because assign may grow deferred_ and move its elements.
    Deferred d = deferred_[i];
    resolving_ = true;
    resolvingPath_ = d.path;
    const std::string_view ref = d.ref;
    const size_t slash = ref.find('/');
    // "door/Hinge/Pin" looks up id "door", then its descendant "Hinge/Pin"; without a slash the
    // whole text is the id.
    const std::string_view id = ref.substr(0, slash);
    SceneObject* object = d.scope->Find(id);
    if (object && slash != std::string_view::npos) object = object->Find(ref.substr(slash + 1));
    if (!object) Fail("reference '" + d.ref + "' resolves to nothing");
    d.assign(object);
    resolving_ = false;
  }
  deferred_.clear();
}

}  // namespace rampline::engine
