/*
 * Maintains the object tree. An object is owned by its parent's children_, by its scene's roots_
 * or, while detached, by whoever holds it, and parent_ points back up. activeInHierarchy_ caches
 * whether the object and its whole chain are active, so changes of flag or parent must pass it
 * down the subtree. The engine is told to activate or deactivate only after these flags are
 * settled.
 */
#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Scene.h"

namespace rampline::engine {

SceneObject::SceneObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)), transform_(*this) {}

SceneObject::~SceneObject() {
  // Children first, so a component never outlives the object it sits on.
  children_.clear();
  // A separate loop, so that the engine is told about each component while all of them still
  // exist.
  for (auto& c : components_) engine_->ForgetComponent(*c);
  components_.clear();
}

Scene* SceneObject::scene() const {
  const SceneObject* root = this;
  while (root->parent_) root = root->parent_;
  return root->scene_;
}

void SceneObject::SetActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  // A root counts as having an active parent only while it is in a scene, so a detached object
  // stays inactive.
  const bool parentActive = parent_ ? parent_->activeInHierarchy_ : scene() != nullptr;
  const bool was = activeInHierarchy_;
  UpdateActiveInHierarchy(parentActive);
  // Under an inactive parent the result stays false and neither call is made. Since was is a
  // snapshot, at most one of the two runs, even if a callback changes the flag again.
  if (!was && activeInHierarchy_) engine_->ActivateSubtree(*this);
  if (was && !activeInHierarchy_) engine_->DeactivateSubtree(*this);
}

void SceneObject::UpdateActiveInHierarchy(bool parentActive) {
  const bool was = activeInHierarchy_;
  activeInHierarchy_ = parentActive && activeSelf_;
  if (activeInHierarchy_ && !was && engine_) engine_->NoteMayStart();
  // A child with its own flag off stays inactive, and so does everything below it.
  for (auto& child : children_) child->UpdateActiveInHierarchy(activeInHierarchy_);
}

SceneObject* SceneObject::GetChild(int index) const {
  if (index < 0 || index >= childCount()) return nullptr;
  return children_[static_cast<size_t>(index)].get();
}

bool SceneObject::IsChildOf(const SceneObject* ancestor) const {
  for (const SceneObject* p = parent_; p; p = p->parent_) {
    if (p == ancestor) return true;
  }
  return false;
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorld) {
  // Moving an object below itself would make the ownership a cycle cut off from the scene.
  if (newParent == parent_ || newParent == this || (newParent && newParent->IsChildOf(this))) {
    return;
  }
  // World values and scene depend on the old chain of parents, so they are read before parent_
  // changes.
  const Vec3 worldPos = transform_.position();
  const Quat worldRot = transform_.rotation();
  const Vec3 worldScale = transform_.lossyScale();
  Scene* oldScene = scene();

  // Take ownership out of the old place.
  std::unique_ptr<SceneObject> self;
  auto takeFrom = [this, &self](std::vector<std::unique_ptr<SceneObject>>& list) {
    auto it =
        std::find_if(list.begin(), list.end(), [this](const auto& p) { return p.get() == this; });
    if (it != list.end()) {
      self = std::move(*it);
      list.erase(it);
    }
  };
  if (parent_) {
    takeFrom(parent_->children_);
  } else if (scene_) {
    takeFrom(scene_->roots_);
  }
  if (!self) return;  // a detached object is placed by the engine, not here

  parent_ = newParent;
  transform_.InvalidateWorld();
  if (newParent) {
    scene_ = nullptr;
    newParent->children_.push_back(std::move(self));
  } else {
    scene_ = oldScene;
    oldScene->roots_.push_back(std::move(self));
  }
  if (keepWorld) {
    transform_.SetPosition(worldPos);
    transform_.SetRotation(worldRot);
    // Local scale is the world scale divided per axis by the parent's: 4 under a parent of 2 gives
    // 2. An axis where the parent is 0 takes the world value, avoiding a division by zero.
    const Vec3 parentScale = newParent ? newParent->transform_.lossyScale() : kVec3One;
    transform_.SetLocalScale(
        Vec3(parentScale.x != 0.f ? worldScale.x / parentScale.x : worldScale.x,
             parentScale.y != 0.f ? worldScale.y / parentScale.y : worldScale.y,
             parentScale.z != 0.f ? worldScale.z / parentScale.z : worldScale.z));
  } else {
    transform_.Touch();
  }
  const bool was = activeInHierarchy_;
  UpdateActiveInHierarchy(newParent ? newParent->activeInHierarchy_ : scene() != nullptr);
  if (!was && activeInHierarchy_) engine_->ActivateSubtree(*this);
  if (was && !activeInHierarchy_) engine_->DeactivateSubtree(*this);
}

int SceneObject::siblingIndex() const {
  // A detached object searches its own children, doesn't find itself and so answers 0.
  const auto& list = parent_ ? parent_->children_ : (scene_ ? scene_->roots_ : children_);
  for (size_t i = 0; i < list.size(); ++i) {
    if (list[i].get() == this) return static_cast<int>(i);
  }
  return 0;
}

void SceneObject::SetSiblingIndex(int index) {
  auto* list = parent_ ? &parent_->children_ : (scene_ ? &scene_->roots_ : nullptr);
  if (!list) return;
  auto it =
      std::find_if(list->begin(), list->end(), [this](const auto& p) { return p.get() == this; });
  if (it == list->end()) return;
  std::unique_ptr<SceneObject> self = std::move(*it);
  list->erase(it);
  // The index applies to the list without this object: moving A to 2 in A, B, C, D gives B, C, A,
  // D. Negative values become 0 before the cast, which would turn them into huge ones, and large
  // values mean last.
  const size_t at = std::min(static_cast<size_t>(std::max(index, 0)), list->size());
  list->insert(list->begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
}

SceneObject* SceneObject::Find(std::string_view path) const {
  const SceneObject* current = this;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    // Empty parts are skipped, so "/A//B" equals "A/B" and an empty path returns this object.
    if (part.empty()) continue;
    const SceneObject* next = nullptr;
    for (const auto& child : current->children_) {
      if (child->name_ == part && !child->IsDestroyRequested()) {
        // The first match is final: if two children are named A and only the second has a B, "A/B"
        // finds nothing.
        next = child.get();
        break;
      }
    }
    if (!next) return nullptr;
    current = next;
  }
  return const_cast<SceneObject*>(current);
}

SceneObject* SceneObject::FindDeep(std::string_view name, bool includeInactive) const {
  for (const auto& child : children_) {
    // Skipping a child skips its whole subtree too.
    if (child->IsDestroyRequested() || (!includeInactive && !child->activeInHierarchy_)) continue;
    if (child->name_ == name) return child.get();
    // A match deep under one child comes before a match among its later siblings.
    if (SceneObject* found = child->FindDeep(name, includeInactive)) return found;
  }
  return nullptr;
}

std::string SceneObject::Path() const { return parent_ ? parent_->Path() + "/" + name_ : name_; }

Component* SceneObject::AttachComponent(std::unique_ptr<Component> component,
                                        std::string typeName) {
  Component* raw = component.get();
  raw->owner_ = this;
  if (!typeName.empty()) raw->typeName_ = std::move(typeName);
  components_.push_back(std::move(component));
  // Raised before activation, so that a GetComponent call made from there can't return a miss
  // remembered from before this component was attached.
  ++componentsVersion_;
  engine_->RegisterComponent(*raw);
  if (activeInHierarchy_) engine_->ActivateSubtree(*this);  // creates just the new one
  return raw;
}

// Frees nothing, but Find, FindDeep and GetComponent pass over marked objects and components from
// now on.
void SceneObject::MarkSubtreeDestroyRequested() {
  MarkDestroyRequested();
  for (auto& c : components_) c->MarkDestroyRequested();
  for (auto& child : children_) child->MarkSubtreeDestroyRequested();
}

}  // namespace rampline::engine
