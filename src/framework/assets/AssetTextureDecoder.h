#pragma once
// Decodes a downloaded picture into an engine texture: PNG and JPEG only, recognised by
// their signatures, and sized from the header before any pixel is allocated, so a file
// that claims to be huge costs nothing.
#include <cstdint>
#include <span>
#include <string>

#include "engine/Texture.h"

namespace Talvane::Assets {

class AssetTextureDecoder {
 public:
  static constexpr int kMaxTextureSide = 4096;

  // The largest side a texture may have: 4096, or the renderer's lower limit once it has
  // told us (values below 1 return to 4096).
  static int MaxTextureSide();
  static void SetRendererMaxTextureSide(int side);

  // Null (with `error` saying why) for anything but a whole PNG or JPEG within the limit.
  static rampline::engine::TexturePtr Decode(std::span<const std::uint8_t> bytes,
                                             const std::string& name, std::string* error = nullptr);
};

}  // namespace Talvane::Assets
