#pragma once
// Draws the object's MeshFilter geometry with its materials, one per sub-mesh
// (the last material repeats for the remaining sub-meshes).
//
// material() / material(i) give this renderer its own copy of a slot on first use,
// so changing one car's emission does not change every object sharing the asset;
// sharedMaterial() and `materials` are the assets themselves.
#include <vector>

#include "engine/Component.h"
#include "engine/SceneObject.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"

namespace rampline::engine::render {

class MeshRenderer : public Component {
 public:
  std::vector<MaterialPtr> materials;
  bool castShadows = true;
  bool receiveShadows = true;

  MaterialPtr sharedMaterial() const { return materials.empty() ? nullptr : materials.front(); }
  void SetSharedMaterial(MaterialPtr m) { SetSharedMaterial(0, std::move(m)); }
  void SetSharedMaterial(size_t index, MaterialPtr m) {
    if (materials.size() <= index) materials.resize(index + 1);
    materials[index] = std::move(m);
    if (owned_.size() > index) owned_[index] = nullptr;
  }
  // This renderer's own material in slot `index` (copied from the shared one, or a
  // new default); the slot list grows when needed.
  Material& material(size_t index = 0) {
    if (materials.size() <= index) materials.resize(index + 1);
    if (owned_.size() <= index) owned_.resize(index + 1);
    if (!owned_[index] || materials[index].get() != owned_[index]) {
      MaterialPtr copy =
          materials[index] ? materials[index]->Clone() : std::make_shared<Material>();
      materials[index] = copy;
      owned_[index] = copy.get();
    }
    return *materials[index];
  }

  // The object's MeshFilter, remembered until the object's components change:
  // every frame asks, and a search through the components for it is not free.
  const MeshFilter* filter() const {
    const SceneObject& o = sceneObject();
    if (filterVersion_ != o.componentsVersion() || (filter_ && filter_->IsDestroyRequested())) {
      filter_ = o.GetComponent<MeshFilter>();
      filterVersion_ = o.componentsVersion();
    }
    return filter_;
  }

 private:
  mutable const MeshFilter* filter_ = nullptr;
  mutable uint32_t filterVersion_ = ~uint32_t{0};
  std::vector<const Material*> owned_;  // the copies material() made, per slot
};

}  // namespace rampline::engine::render
