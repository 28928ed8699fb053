#pragma once
// How a surface looks: colour, texture, emission, and for the sky a gradient or a
// panorama. Loaded from content ("materials/name" reads content/materials/name.json)
// or written inline in a scene; game code changes the values at run time.
#include <memory>
#include <string>

#include "engine/FieldCodec.h"
#include "engine/Math.h"
#include "engine/Texture.h"

namespace rampline::engine::render {

enum class ShaderKind {
  Lit,       // diffuse light, ambient, emission, fog
  Unlit,     // colour and texture only (fog still applies)
  Sky,       // the background: gradient, or mainTexture as an equirectangular panorama
  Particle,  // billboards: alpha blended, unlit
};

class Material {
 public:
  std::string name;
  ShaderKind shader = ShaderKind::Lit;
  Color color{1.f, 1.f, 1.f, 1.f};
  std::shared_ptr<Texture> mainTexture;  // null: plain colour
  Vec2 textureScale{1.f, 1.f};           // tiling of mainTexture
  Color emissionColor{0.f, 0.f, 0.f, 1.f};
  bool transparent = false;  // alpha blended, drawn after the opaque meshes
  // Where on screen (pixels from the bottom-left: x0, y0, x1, y1) the colour's alpha
  // applies; outside it, and blending into it over a few pixels, the surface is drawn
  // opaque. An empty window (the default) lets the alpha apply everywhere.
  Vec4 fadeWindow{0.f, 0.f, 0.f, 0.f};
  // Sky gradient (used when shader is Sky and there is no mainTexture).
  Color topColor{0.25f, 0.45f, 0.85f, 1.f};
  Color horizonColor{0.75f, 0.85f, 0.95f, 1.f};
  Color bottomColor{0.35f, 0.35f, 0.38f, 1.f};

  void SetColor(const Color& c) { color = c; }
  void SetEmissionColor(const Color& c) { emissionColor = c; }
  void SetTexture(std::shared_ptr<Texture> texture) { mainTexture = std::move(texture); }
  std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }
};

using MaterialPtr = std::shared_ptr<Material>;

// Reads a material's fields from a JSON object (inline or a material file); its
// texture comes from `assets` (the context's own when null).
void ReadMaterialFields(const Json& j, Material& out, LoadContext& ctx, Assets* assets = nullptr);
// A material field: an asset path ("materials/Red") or an inline object.
void ReadMaterialRef(const Json& j, MaterialPtr& out, LoadContext& ctx);

}  // namespace rampline::engine::render

namespace rampline::engine {
// Every material field (single or in a list) takes a path or an inline object.
template <>
struct FieldCodec<render::MaterialPtr> {
  static void Read(const Json& j, render::MaterialPtr& out, LoadContext& ctx) {
    render::ReadMaterialRef(j, out, ctx);
  }
};

template <>
struct EnumNames<render::ShaderKind> {
  static constexpr std::array<std::pair<const char*, render::ShaderKind>, 4> kNames{{
      {"Lit", render::ShaderKind::Lit},
      {"Unlit", render::ShaderKind::Unlit},
      {"Sky", render::ShaderKind::Sky},
      {"Particle", render::ShaderKind::Particle},
  }};
};
}  // namespace rampline::engine
