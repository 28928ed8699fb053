#pragma once
// Which geometry an object shows: a primitive shape or an authored mesh asset
// ("meshes/car.glb"). A MeshRenderer on the same object draws it.
#include <memory>

#include "engine/Component.h"
#include "engine/FieldCodec.h"
#include "engine/render/Mesh.h"

namespace rampline::engine::render {

class MeshFilter : public Component {
 public:
  PrimitiveType primitive = PrimitiveType::None;
  std::shared_ptr<Mesh> mesh;  // authored mesh; wins over `primitive`

  // The geometry to draw, or null when there is none.
  MeshPtr sharedMesh() const { return mesh ? MeshPtr(mesh) : PrimitiveMesh(primitive); }
  // Whether sharedMesh() has sub-meshes to draw, without building or copying it
  // (every primitive, None included, is one sub-mesh).
  bool HasSubMeshes() const { return mesh ? !mesh->subMeshes.empty() : true; }
  void SetMesh(std::shared_ptr<Mesh> m) { mesh = std::move(m); }
  void SetPrimitive(PrimitiveType type) {
    primitive = type;
    mesh.reset();
  }
};

}  // namespace rampline::engine::render

namespace rampline::engine {
template <>
struct EnumNames<render::PrimitiveType> {
  static constexpr std::array<std::pair<const char*, render::PrimitiveType>, 7> kNames{{
      {"None", render::PrimitiveType::None},
      {"Box", render::PrimitiveType::Box},
      {"Wedge", render::PrimitiveType::Wedge},
      {"Cylinder", render::PrimitiveType::Cylinder},
      {"Sphere", render::PrimitiveType::Sphere},
      {"Plane", render::PrimitiveType::Plane},
      {"Quad", render::PrimitiveType::Quad},
  }};
};
}  // namespace rampline::engine
