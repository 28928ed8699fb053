#pragma once
// A node of a scene: name, tag, layer, active flag, transform, components and
// child objects (owned). Created through Engine::CreateObject or Instantiate.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Transform.h"

namespace rampline::engine {

class Engine;
class Scene;

class SceneObject final : public Object {
 public:
  SceneObject(Engine& engine, std::string name);
  ~SceneObject() override;

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag) { tag_ = std::move(tag); }
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Engine& engine() const { return *engine_; }
  Scene* scene() const;

  SceneObject* parent() const { return parent_; }
  const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  SceneObject* GetChild(int index) const;
  // Moves this object under `parent` (null: to the root of its scene).
  // keepWorld keeps the world placement; otherwise the local values stay.
  void SetParent(SceneObject* parent, bool keepWorld = true);
  bool IsChildOf(const SceneObject* ancestor) const;
  int siblingIndex() const;
  void SetSiblingIndex(int index);

  // Direct child by name; a path "A/B/C" walks down. Includes inactive children.
  SceneObject* Find(std::string_view path) const;
  // Depth-first search of the whole subtree (self excluded) by name.
  SceneObject* FindDeep(std::string_view name, bool includeInactive = true) const;
  // Path from the scene root, "Canvas/Menu/StartButton".
  std::string Path() const;

  // Components.
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    AttachComponent(std::move(component), "");
    return raw;
  }
  Component* AttachComponent(std::unique_ptr<Component> component, std::string typeName);
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  // Changes whenever a component is attached or removed (for look-ups that remember).
  uint32_t componentsVersion() const { return componentsVersion_; }

  // The first component of type T not being destroyed. Answers are remembered per type
  // until a component is attached or removed: many callers ask every frame, and a cast
  // through each component costs far more than the remembered answer.
  template <class T>
  T* GetComponent() const {
    const size_t slot = LookupSlot<std::remove_cv_t<T>>();
    for (const FoundComponent& found : found_) {
      if (found.slot != slot) continue;
      // A remembered miss holds while the list is unchanged (a destroy request is never
      // withdrawn); a remembered hit holds while that component is not being destroyed.
      if (found.version == componentsVersion_ &&
          (!found.component || !found.component->IsDestroyRequested())) {
        return static_cast<T*>(found.cast);
      }
      break;
    }
    Component* hit = nullptr;
    T* cast = nullptr;
    for (const auto& c : components_) {
      if (c->IsDestroyRequested()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) {
        hit = c.get();
        cast = t;
        break;
      }
    }
    Remember(slot, hit, const_cast<std::remove_cv_t<T>*>(cast));
    return cast;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
      if (c->IsDestroyRequested()) continue;
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // Self first, then the subtree depth first.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : children_) {
      if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->parent_) {
      if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
  }

  // Marks this object to survive scene loads (only roots can; a child is
  // moved to the root first).
  bool survivesSceneLoad() const { return survivesSceneLoad_; }

 private:
  friend class Engine;
  friend class SceneBuilder;
  friend class Transform;
  template <class T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (const auto& child : children_) child->CollectInChildren<T>(out, includeInactive);
  }
  void UpdateActiveInHierarchy(bool parentActive);
  void MarkSubtreeDestroyRequested();

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object is placed in a scene
  bool survivesSceneLoad_ = false;
  Scene* scene_ = nullptr;  // for roots; children ask their root
  SceneObject* parent_ = nullptr;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  uint32_t componentsVersion_ = 0;
  // GetComponent's remembered answers, one per type asked for.
  struct FoundComponent {
    size_t slot = 0;
    uint32_t version = 0;
    Component* component = nullptr;  // null: no such component
    void* cast = nullptr;            // the component as the type asked for
  };
  mutable std::vector<FoundComponent> found_;
  static size_t NewLookupSlot();
  template <class T>
  static size_t LookupSlot() {
    static const size_t slot = NewLookupSlot();
    return slot;
  }
  void Remember(size_t slot, Component* component, void* cast) const;
  std::vector<std::unique_ptr<SceneObject>> children_;
};

}  // namespace rampline::engine
