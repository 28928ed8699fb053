/*
 * Turns PNG or JPEG bytes into an engine texture, with the cheap tests before the costly ones.
 * Decode checks the length, the signature, the size a PNG claims and the size stb_image reads from
 * the header, and only then decodes the pixels. Its failures go through Refuse, so callers get
 * null and, if they asked, a reason. The size limit combines kMaxTextureSide with the renderer's
 * value, held in an atomic that all calls share.
 */
#include "framework/assets/AssetTextureDecoder.h"

#include <stb_image.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstring>

namespace Talvane::Assets {

namespace {

// Zero means no renderer limit is known. Relaxed order is enough, as the number guards no other
// data.
std::atomic<int> rendererMaxSide{0};

bool IsPng(std::span<const std::uint8_t> bytes) {
  static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  return bytes.size() >= sizeof kSignature &&
         std::memcmp(bytes.data(), kSignature, sizeof kSignature) == 0;
}

bool IsJpeg(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

// The size a PNG's first chunk (IHDR) claims; the decoder may refuse such a header outright.
bool PngClaimedSize(std::span<const std::uint8_t> bytes, std::uint32_t& width,
                    std::uint32_t& height) {
  // Eight signature bytes and a four-byte length put the chunk type at 12, the width at 16 and the
  // height at 20, so 24 bytes are needed.
  if (bytes.size() < 24 || std::memcmp(bytes.data() + 12, "IHDR", 4) != 0) return false;
  auto big = [&](std::size_t at) {
    return std::uint32_t{bytes[at]} << 24 | std::uint32_t{bytes[at + 1]} << 16 |
           std::uint32_t{bytes[at + 2]} << 8 | std::uint32_t{bytes[at + 3]};
  };
  width = big(16);
  height = big(20);
  return true;
}

rampline::engine::TexturePtr Refuse(std::string* error, const char* reason) {
  if (error) *error = reason;
  return nullptr;
}

}  // namespace

int AssetTextureDecoder::MaxTextureSide() {
  const int renderer = rendererMaxSide.load(std::memory_order_relaxed);
  return renderer > 0 ? std::min(renderer, kMaxTextureSide) : kMaxTextureSide;
}

void AssetTextureDecoder::SetRendererMaxTextureSide(int side) {
  rendererMaxSide.store(side > 0 ? side : 0, std::memory_order_relaxed);
}

rampline::engine::TexturePtr AssetTextureDecoder::Decode(std::span<const std::uint8_t> bytes,
                                                         const std::string& name,
                                                         std::string* error) {
  // stb_image takes the length as an int, so larger input must be refused before the cast.
  if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    return Refuse(error, "empty or oversized file");
  }
  if (!IsPng(bytes) && !IsJpeg(bytes)) return Refuse(error, "not a PNG or JPEG picture");
  const int size = static_cast<int>(bytes.size());
  const int limit = MaxTextureSide();
  // Compared unsigned, so a claim above INT_MAX stays large instead of turning negative.
  if (std::uint32_t claimedWidth = 0, claimedHeight = 0;
      IsPng(bytes) && PngClaimedSize(bytes, claimedWidth, claimedHeight) &&
      (claimedWidth > static_cast<std::uint32_t>(limit) ||
       claimedHeight > static_cast<std::uint32_t>(limit))) {
    return Refuse(error, "picture larger than the texture limit");
  }
  int width = 0, height = 0, channels = 0;
  if (!stbi_info_from_memory(bytes.data(), size, &width, &height, &channels)) {
    return Refuse(error, "unreadable picture header");
  }
  if (width <= 0 || height <= 0 || width > limit || height > limit) {
    return Refuse(error, "picture larger than the texture limit");
  }
  // stb_image keeps the flip flag per thread; rows are turned here instead.
  stbi_set_flip_vertically_on_load_thread(0);
  int decodedWidth = 0, decodedHeight = 0;
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), size, &decodedWidth, &decodedHeight, &channels, 4);
  if (!pixels) return Refuse(error, "corrupt picture");
  // The copy below uses the header's size, so a smaller decoded picture would be read past its
  // end.
  if (decodedWidth != width || decodedHeight != height) {
    stbi_image_free(pixels);
    return Refuse(error, "picture header and data disagree");
  }
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<std::uint8_t> rgba(row * static_cast<std::size_t>(height));
  // The engine's textures run bottom-up.
  for (int y = 0; y < height; ++y) {
    // With a height of 3, source row 0 goes to row 2 and source row 2 to row 0.
    std::memcpy(rgba.data() + static_cast<std::size_t>(height - 1 - y) * row,
                pixels + static_cast<std::size_t>(y) * row, row);
  }
  stbi_image_free(pixels);
  auto texture = std::make_shared<rampline::engine::Texture>(width, height, std::move(rgba));
  texture->name = name;
  return texture;
}

}  // namespace Talvane::Assets
