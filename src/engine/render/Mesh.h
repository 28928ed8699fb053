#pragma once
// Triangle geometry on the CPU: positions, normals, texture coordinates and one
// index range per sub-mesh (each drawn with its own material). Primitive shapes
// and glTF files both end up as a Mesh; the GL backend uploads it on first use.
//
// Winding: seen from outside, cross(b - a, c - a) points out of the surface in
// our left-handed world (+X right, +Y up, +Z forward).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"

namespace rampline::engine::render {

class Material;

struct MeshVertex {
  Vec3 position{0.f};
  Vec3 normal{0.f, 1.f, 0.f};
  Vec2 uv{0.f};
};

struct SubMesh {
  uint32_t firstIndex = 0;
  uint32_t indexCount = 0;
};

class Mesh {
 public:
  Mesh() : id_(NextId()) {}

  std::string name;
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  std::vector<SubMesh> subMeshes;
  // Materials that came with an authored file, one per sub-mesh (may be empty or
  // hold nulls); a renderer's own materials take precedence.
  std::vector<std::shared_ptr<Material>> defaultMaterials;

  uint64_t id() const { return id_; }
  Vec3 boundsMin() const;
  Vec3 boundsMax() const;
  // One sub-mesh covering every index (for meshes built by hand).
  void CoverAllIndices();

 private:
  static uint64_t NextId();
  uint64_t id_;
};

using MeshPtr = std::shared_ptr<const Mesh>;

enum class PrimitiveType { None, Box, Wedge, Cylinder, Sphere, Plane, Quad };

// Unit shapes centred on the origin: Box 1x1x1; Wedge a ramp in the same box,
// rising from height 0 at z = -0.5 to height 1 at z = +0.5; Cylinder radius 0.5,
// height 2 along Y; Sphere radius 0.5; Plane 10x10 on XZ facing +Y; Quad 1x1 on
// XY facing -Z (towards a camera looking along +Z). Shared, built once.
MeshPtr PrimitiveMesh(PrimitiveType type);
std::shared_ptr<Mesh> BuildPrimitive(PrimitiveType type);

}  // namespace rampline::engine::render
