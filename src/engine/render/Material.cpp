/*
 * Fills materials from JSON. ReadMaterialRef decides what a field holds: null for no material, a
 * string for an asset loaded through the context, or an inline object passed to
 * ReadMaterialFields. That function goes by the keys present, so a field left out keeps the value
 * `out` already had.
 */
#include "engine/render/Material.h"

namespace rampline::engine::render {

void ReadMaterialFields(const Json& j, Material& out, LoadContext& ctx, Assets* assets) {
  if (!j.is_object()) ctx.Fail(std::string("expected a material object, found ") + JsonTypeName(j));
  for (const auto& [key, value] : j.items()) {
    // Keys starting with "//" serve as comments in the JSON.
    if (key.starts_with("//")) continue;
    LoadContext::PathScope at(ctx, key);
    if (key == "name") {
      FieldCodec<std::string>::Read(value, out.name, ctx);
    } else if (key == "shader") {
      FieldCodec<ShaderKind>::Read(value, out.shader, ctx);
    } else if (key == "color") {
      FieldCodec<Color>::Read(value, out.color, ctx);
    } else if (key == "mainTexture") {
      // Cleared first, so an explicit null removes a texture that `out` already had.
      out.mainTexture.reset();
      if (value.is_null()) continue;
      if (!value.is_string())
        ctx.Fail(std::string("expected an asset path, found ") + JsonTypeName(value));
      try {
        out.mainTexture = (assets ? *assets : ctx.assets()).Load<Texture>(value.get<std::string>());
      } catch (const ContentError& e) {
        // Reports the load error again through this context, adding the asset path that was asked
        // for.
        ctx.Fail(std::string("asset '") + value.get<std::string>() + "': " + e.what());
      }
    } else if (key == "textureScale") {
      FieldCodec<Vec2>::Read(value, out.textureScale, ctx);
    } else if (key == "emissionColor") {
      FieldCodec<Color>::Read(value, out.emissionColor, ctx);
    } else if (key == "transparent") {
      FieldCodec<bool>::Read(value, out.transparent, ctx);
    } else if (key == "topColor") {
      FieldCodec<Color>::Read(value, out.topColor, ctx);
    } else if (key == "horizonColor") {
      FieldCodec<Color>::Read(value, out.horizonColor, ctx);
    } else if (key == "bottomColor") {
      FieldCodec<Color>::Read(value, out.bottomColor, ctx);
    } else {
      ctx.Fail("unknown material field '" + key + "'");
    }
  }
}

void ReadMaterialRef(const Json& j, MaterialPtr& out, LoadContext& ctx) {
  // Cleared before anything else, so null in the JSON means no material.
  out.reset();
  if (j.is_null()) return;
  if (j.is_string()) {
    try {
      out = ctx.assets().Load<Material>(j.get<std::string>());
    } catch (const ContentError& e) {
      ctx.Fail(std::string("asset '") + j.get<std::string>() + "': " + e.what());
    }
    return;
  }
  auto inlineMaterial = std::make_shared<Material>();
  // An inline material is named after its place in the content until a "name" key replaces that.
  inlineMaterial->name = ctx.file() + ":" + ctx.path();
  ReadMaterialFields(j, *inlineMaterial, ctx);
  out = std::move(inlineMaterial);
}

}  // namespace rampline::engine::render
