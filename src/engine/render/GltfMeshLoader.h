#pragma once
// Authored meshes from glTF 2.0 files (.gltf with its buffers, or .glb), read with
// tinygltf. Every triangle primitive of the default scene becomes one sub-mesh,
// placed by its node transforms, with a material made from the file's base colour,
// base colour texture and emission. glTF's right-handed axes are mirrored on X
// into our left-handed world (front stays +Z, +X stays to the right).
#include <memory>
#include <string>

#include "engine/Assets.h"
#include "engine/render/Mesh.h"

namespace rampline::engine::render {

// Throws ContentError naming `path` when the file is missing or not usable.
std::shared_ptr<Mesh> LoadGltfMesh(const std::string& path, Assets& assets);

}  // namespace rampline::engine::render
