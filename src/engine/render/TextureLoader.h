#pragma once
// Texture assets: PNG and JPEG pictures decoded with stb_image (rows turned to
// bottom-up), and render targets described by a small JSON file:
//   content/textures/Mirror.json  {"renderTarget": true, "width": 256, "height": 256}
// A camera's targetTexture and a raw image naming the same path share one texture.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Texture.h"

namespace rampline::engine::render {

// Decodes an encoded picture; throws ContentError naming `path` when it cannot.
std::shared_ptr<Texture> DecodeTexture(const std::string& path, const std::vector<uint8_t>& bytes);
std::shared_ptr<Texture> LoadTextureAsset(const std::string& path, Assets& assets);
// A render target the renderer draws into.
std::shared_ptr<Texture> MakeRenderTarget(int width, int height,
                                          std::string name = "render target");
// Writes RGBA8 pixels (rows bottom-up) as a PNG; false when the file cannot be written.
bool WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba);

}  // namespace rampline::engine::render
