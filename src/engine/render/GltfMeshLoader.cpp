/*
 * Turns a glTF file into one Mesh whose vertices are already in their final place. LoadGltfMesh
 * parses the file and walks the node tree, multiplying transforms on the way down, and hands each
 * primitive with its world matrix to AddPrimitive. That reads the raw buffers through
 * AccessorReader, mirrors the geometry, and appends vertices, indices, a sub-mesh and a material
 * to the shared Mesh. Broken references to geometry data throw ContentError, while unusable images
 * or materials just become null.
 */
#include "engine/render/GltfMeshLoader.h"

#include <stb_image.h>
#include <tiny_gltf.h>

#include <cstring>
#include <functional>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/ContentError.h"
#include "engine/render/Material.h"

namespace rampline::engine::render {

namespace {

// Reads element `i` of an accessor as `count` floats (float or normalised integer data).
class AccessorReader {
 public:
  // Follows accessor, buffer view and buffer, checking each index, and proves that the last
  // element fits, so Float and Index can read without further range checks. Callers must keep `i`
  // below count() and `c` below components(). The reader keeps pointers into `model` and a
  // reference to `path`, so both must outlive it.
  AccessorReader(const tinygltf::Model& model, int accessorIndex, const std::string& path)
      : path_(path) {
    if (accessorIndex < 0 || accessorIndex >= static_cast<int>(model.accessors.size())) {
      throw ContentError(path, "$", "accessor index out of range");
    }
    accessor_ = &model.accessors[static_cast<size_t>(accessorIndex)];
    if (accessor_->bufferView < 0 ||
        accessor_->bufferView >= static_cast<int>(model.bufferViews.size())) {
      throw ContentError(path, "$", "accessor without a buffer view");
    }
    const auto& view = model.bufferViews[static_cast<size_t>(accessor_->bufferView)];
    if (view.buffer < 0 || view.buffer >= static_cast<int>(model.buffers.size())) {
      throw ContentError(path, "$", "buffer index out of range");
    }
    const auto& buffer = model.buffers[static_cast<size_t>(view.buffer)];
    componentSize_ = static_cast<size_t>(
        tinygltf::GetComponentSizeInBytes(static_cast<uint32_t>(accessor_->componentType)));
    components_ = static_cast<size_t>(
        tinygltf::GetNumComponentsInType(static_cast<uint32_t>(accessor_->type)));
    // A 4x4 matrix, the largest glTF element type, has 16 components.
    if (componentSize_ == 0 || components_ == 0 || components_ > 16) {
      throw ContentError(path, "$", "unsupported accessor type");
    }
    // A stride of 0 means tightly packed: a float vec3 then steps by 4 * 3 = 12 bytes.
    stride_ = view.byteStride ? view.byteStride : componentSize_ * components_;
    const size_t start = view.byteOffset + accessor_->byteOffset;
    // The last element needs only its own bytes, not a whole stride. Three float vec3 at stride 32
    // need 32 * 2 + 12 = 76 bytes, not 96. An empty accessor needs none, which also keeps count -
    // 1 from wrapping.
    const size_t need =
        accessor_->count == 0 ? 0 : stride_ * (accessor_->count - 1) + componentSize_ * components_;
    // Subtracting `start` only after checking it keeps the unsigned difference from wrapping.
    if (start > buffer.data.size() || need > buffer.data.size() - start || need > view.byteLength) {
      throw ContentError(path, "$", "accessor runs past its buffer");
    }
    data_ = buffer.data.data() + start;
  }

  size_t count() const { return accessor_->count; }
  size_t components() const { return components_; }

  // Normalised integers map onto 0 to 1, so a byte of 51 gives 0.2; others keep their plain value.
  float Float(size_t i, size_t c) const {
    const uint8_t* p = data_ + i * stride_ + c * componentSize_;
    switch (accessor_->componentType) {
      case TINYGLTF_COMPONENT_TYPE_FLOAT: {
        // Copied bytewise because the buffer gives no promise of alignment for a float.
        float f;
        std::memcpy(&f, p, 4);
        return f;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return accessor_->normalized ? static_cast<float>(*p) / 255.f : static_cast<float>(*p);
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return accessor_->normalized ? static_cast<float>(v) / 65535.f : static_cast<float>(v);
      }
      default:
        throw ContentError(path_, "$", "unsupported vertex component type");
    }
  }

  // Indices are whole numbers, so `normalized` plays no part, and only the first component is
  // read.
  uint32_t Index(size_t i) const {
    const uint8_t* p = data_ + i * stride_;
    switch (accessor_->componentType) {
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE:
        return *p;
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
        uint16_t v;
        std::memcpy(&v, p, 2);
        return v;
      }
      case TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT: {
        uint32_t v;
        std::memcpy(&v, p, 4);
        return v;
      }
      default:
        throw ContentError(path_, "$", "unsupported index type");
    }
  }

 private:
  const tinygltf::Accessor* accessor_ = nullptr;
  const uint8_t* data_ = nullptr;
  size_t componentSize_ = 0, components_ = 0, stride_ = 0;
  const std::string& path_;
};

// The node's local transform. A full matrix wins over separate parts; both glTF and glm store it
// by columns, so the 16 values copy straight across. Without either, the result is the identity.
Mat4 NodeMatrix(const tinygltf::Node& node) {
  if (node.matrix.size() == 16) {
    Mat4 m;
    for (int i = 0; i < 16; ++i)
      glm::value_ptr(m)[i] = static_cast<float>(node.matrix[static_cast<size_t>(i)]);
    return m;
  }
  // Builds translation * rotation * scale, so a point is scaled first and moved last. Swapping
  // these steps would change where the node's content lands.
  Mat4 m(1.f);
  if (node.translation.size() == 3) {
    m = glm::translate(m, Vec3(node.translation[0], node.translation[1], node.translation[2]));
  }
  if (node.rotation.size() == 4) {
    // glTF stores a quaternion as x, y, z, w, while this constructor takes w first.
    m *= glm::mat4_cast(
        Quat(static_cast<float>(node.rotation[3]), static_cast<float>(node.rotation[0]),
             static_cast<float>(node.rotation[1]), static_cast<float>(node.rotation[2])));
  }
  if (node.scale.size() == 3) m = glm::scale(m, Vec3(node.scale[0], node.scale[1], node.scale[2]));
  return m;
}

// Copies a decoded image into a new RGBA texture. Returns null for a missing texture or for pixels
// other than 8 bits with at least three channels, and the material then shows its plain colour.
std::shared_ptr<Texture> ImageTexture(const tinygltf::Model& model, int textureIndex) {
  if (textureIndex < 0 || textureIndex >= static_cast<int>(model.textures.size())) return nullptr;
  const int source = model.textures[static_cast<size_t>(textureIndex)].source;
  if (source < 0 || source >= static_cast<int>(model.images.size())) return nullptr;
  const auto& image = model.images[static_cast<size_t>(source)];
  if (image.width <= 0 || image.height <= 0 || image.bits != 8 || image.component < 3)
    return nullptr;
  const auto w = static_cast<size_t>(image.width), h = static_cast<size_t>(image.height);
  const auto comp = static_cast<size_t>(image.component);
  // The loops below trust width, height and channel count, so the pixel data must really be that
  // long.
  if (image.image.size() < w * h * comp) return nullptr;
  std::vector<uint8_t> rgba(w * h * 4);
  for (size_t y = 0; y < h; ++y) {
    // glTF images run top-down, our textures bottom-up.
    const uint8_t* src = image.image.data() + (h - 1 - y) * w * comp;
    for (size_t x = 0; x < w; ++x) {
      // With three channels the fourth is filled with 255, fully opaque. For the row, an image of
      // height 4 fills row 0 from source row 3.
      for (size_t c = 0; c < 4; ++c) rgba[(y * w + x) * 4 + c] = c < comp ? src[x * comp + c] : 255;
    }
  }
  auto texture = std::make_shared<Texture>(image.width, image.height, std::move(rgba));
  texture->name = image.name.empty() ? image.uri : image.name;
  return texture;
}

// Builds a new Material on each call, so primitives naming the same glTF material do not share one
// object. An index outside the list, such as -1 for no material, gives null.
MaterialPtr MakeMaterial(const tinygltf::Model& model, int index) {
  if (index < 0 || index >= static_cast<int>(model.materials.size())) return nullptr;
  const auto& src = model.materials[static_cast<size_t>(index)];
  auto m = std::make_shared<Material>();
  m->name = src.name;
  const auto& base = src.pbrMetallicRoughness.baseColorFactor;
  if (base.size() == 4) {
    m->color = Color{static_cast<float>(base[0]), static_cast<float>(base[1]),
                     static_cast<float>(base[2]), static_cast<float>(base[3])};
  }
  if (src.emissiveFactor.size() == 3) {
    m->emissionColor =
        Color{static_cast<float>(src.emissiveFactor[0]), static_cast<float>(src.emissiveFactor[1]),
              static_cast<float>(src.emissiveFactor[2]), 1.f};
  }
  m->mainTexture = ImageTexture(model, src.pbrMetallicRoughness.baseColorTexture.index);
  m->transparent = src.alphaMode == "BLEND";
  return m;
}

// Appends one primitive to `mesh`, with `world` baked into its vertices. All reading and checking
// is done on local arrays, and `mesh` grows only at the end.
void AddPrimitive(const tinygltf::Model& model, const tinygltf::Primitive& prim, const Mat4& world,
                  Mesh& mesh, const std::string& path) {
  // -1 is tinygltf's unset mode, and glTF's default is triangles.
  if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1)
    return;  // lines and points: not drawn
  auto pos = prim.attributes.find("POSITION");
  if (pos == prim.attributes.end()) return;
  const AccessorReader positions(model, pos->second, path);
  if (positions.components() != 3) throw ContentError(path, "$", "POSITION must be a vec3");

  const Mat4 mirror = glm::scale(Mat4(1.f), Vec3(-1.f, 1.f, 1.f));
  // The mirror stands on the left, so it acts after the node transforms: a point placed at (2, 1,
  // 3) ends up at (-2, 1, 3).
  const Mat4 toWorld = mirror * world;
  // The inverse transpose keeps normals at right angles to the surface under uneven scale.
  const glm::mat3 normalMatrix = glm::inverseTranspose(glm::mat3(toWorld));
  // The vertices already present: with 24 of them, this primitive's index 2 is stored as 26.
  const auto base = static_cast<uint32_t>(mesh.vertices.size());
  std::vector<MeshVertex> verts(positions.count());
  for (size_t i = 0; i < verts.size(); ++i) {
    verts[i].position = Vec3(
        toWorld * Vec4(positions.Float(i, 0), positions.Float(i, 1), positions.Float(i, 2), 1.f));
  }
  bool haveNormals = false;
  if (auto n = prim.attributes.find("NORMAL"); n != prim.attributes.end()) {
    const AccessorReader normals(model, n->second, path);
    // Normals that do not pair up with the positions are ignored, and face normals are computed
    // below instead.
    if (normals.components() == 3 && normals.count() == verts.size()) {
      haveNormals = true;
      for (size_t i = 0; i < verts.size(); ++i) {
        const Vec3 v(normals.Float(i, 0), normals.Float(i, 1), normals.Float(i, 2));
        const Vec3 w = normalMatrix * v;
        // A zero vector cannot be normalised, so it becomes the up vector.
        verts[i].normal = glm::length(w) > 0.f ? glm::normalize(w) : kVec3Up;
      }
    }
  }
  if (auto t = prim.attributes.find("TEXCOORD_0"); t != prim.attributes.end()) {
    const AccessorReader uvs(model, t->second, path);
    if (uvs.components() == 2 && uvs.count() == verts.size()) {
      // glTF's v runs down the picture; our textures are stored bottom-up.
      for (size_t i = 0; i < verts.size(); ++i)
        verts[i].uv = Vec2(uvs.Float(i, 0), 1.f - uvs.Float(i, 1));
    }
  }

  std::vector<uint32_t> indices;
  if (prim.indices >= 0) {
    const AccessorReader idx(model, prim.indices, path);
    indices.resize(idx.count());
    for (size_t i = 0; i < indices.size(); ++i) {
      indices[i] = idx.Index(i);
      // Needed before the face normal loop, which uses these values to index `verts`.
      if (indices[i] >= verts.size()) throw ContentError(path, "$", "index past the vertex count");
    }
  } else {
    indices.resize(verts.size());
    for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<uint32_t>(i);
  }
  // Drops a trailing partial triangle, 8 indices becoming 6, so the loops below can read i + 2.
  indices.resize(indices.size() / 3 * 3);
  // The mirror turns the winding over; swap two corners of every triangle back.
  for (size_t i = 0; i < indices.size(); i += 3) std::swap(indices[i + 1], indices[i + 2]);
  // Must come after the swap, since the corner order decides which way the cross product points.
  // The triangle (0,0,0), (1,0,0), (0,1,0) faces +Z; mirrored and swapped it is (0,0,0), (0,1,0),
  // (-1,0,0), which still gives +Z. A vertex shared by several triangles keeps the last normal
  // written, and triangles without area write none.
  if (!haveNormals) {
    for (size_t i = 0; i < indices.size(); i += 3) {
      MeshVertex &a = verts[indices[i]], &b = verts[indices[i + 1]], &c = verts[indices[i + 2]];
      const Vec3 n = glm::cross(b.position - a.position, c.position - a.position);
      if (glm::length(n) > 0.f) a.normal = b.normal = c.normal = glm::normalize(n);
    }
  }

  SubMesh sub;
  // Taken before the indices are appended, so it marks where this primitive starts.
  sub.firstIndex = static_cast<uint32_t>(mesh.indices.size());
  sub.indexCount = static_cast<uint32_t>(indices.size());
  for (uint32_t i : indices) mesh.indices.push_back(base + i);
  mesh.vertices.insert(mesh.vertices.end(), verts.begin(), verts.end());
  mesh.subMeshes.push_back(sub);
  // Pushed together with the sub-mesh, even when null, so both lists keep the same positions.
  mesh.defaultMaterials.push_back(MakeMaterial(model, prim.material));
}

}  // namespace

// Reads the file, then gathers every reachable primitive into one mesh. A mesh used by two nodes
// is copied twice, once per placement.
std::shared_ptr<Mesh> LoadGltfMesh(const std::string& path, Assets& assets) {
  const auto file = assets.Resolve(path);
  if (!file) throw ContentError(path, "$", "path leaves the content folder");
  tinygltf::TinyGLTF loader;
  tinygltf::Model model;
  std::string err, warn;
  const bool binary = path.ends_with(".glb");
  // The flag is per thread and stays set after this call.
  stbi_set_flip_vertically_on_load_thread(0);  // embedded images stay top-down, as glTF stores them
  const bool ok = binary ? loader.LoadBinaryFromFile(&model, &err, &warn, file->string())
                         : loader.LoadASCIIFromFile(&model, &err, &warn, file->string());
  if (!ok) throw ContentError(path, "$", "cannot read glTF: " + (err.empty() ? warn : err));

  auto mesh = std::make_shared<Mesh>();
  mesh->name = path;
  // Walks depth first; a std::function lets the lambda call itself. Nodes without a mesh still
  // pass their transform on to their children.
  std::function<void(int, const Mat4&, int)> visit = [&](int nodeIndex, const Mat4& parent,
                                                         int depth) {
    // Roots start at depth 0. A cycle would recurse forever, so anything deeper than 64 is
    // refused, even in a tree without one.
    if (nodeIndex < 0 || nodeIndex >= static_cast<int>(model.nodes.size()) || depth > 64) {
      throw ContentError(path, "$", "node index out of range or node cycle");
    }
    const auto& node = model.nodes[static_cast<size_t>(nodeIndex)];
    const Mat4 world = parent * NodeMatrix(node);
    if (node.mesh >= 0 && node.mesh < static_cast<int>(model.meshes.size())) {
      for (const auto& prim : model.meshes[static_cast<size_t>(node.mesh)].primitives) {
        AddPrimitive(model, prim, world, *mesh, path);
      }
    }
    for (int child : node.children) visit(child, world, depth + 1);
  };
  if (!model.scenes.empty()) {
    // A default scene that is unset or out of range falls back to the first one.
    const int sceneIndex =
        model.defaultScene >= 0 && model.defaultScene < static_cast<int>(model.scenes.size())
            ? model.defaultScene
            : 0;
    for (int n : model.scenes[static_cast<size_t>(sceneIndex)].nodes) visit(n, Mat4(1.f), 0);
  } else {
    // Without scenes there is nothing to place the meshes, so each is added once, untransformed.
    for (const auto& m : model.meshes) {
      for (const auto& prim : m.primitives) AddPrimitive(model, prim, Mat4(1.f), *mesh, path);
    }
  }
  if (mesh->indices.empty()) throw ContentError(path, "$", "no triangles in the file");
  return mesh;
}

}  // namespace rampline::engine::render
