/*
 * Turns asset paths into textures and writes pixels back out as PNG. LoadTextureAsset branches on
 * the path's ending: ".json" describes a render target, and anything else is read whole and
 * decoded as a picture. Pixels in memory are RGBA8 with the bottom row first, while the picture
 * files run top-down, so FlipRows is applied on both the way in and the way out. Bad content is
 * reported by throwing ContentError, whereas WritePng returns false.
 */
#include "engine/render/TextureLoader.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>

#include "engine/ContentError.h"
#include "engine/SceneBuilder.h"

namespace rampline::engine::render {

namespace {

// Bounds pictures and render targets alike; at four bytes a pixel the largest picture takes 8192 *
// 8192 * 4 bytes, or 256 MiB.
constexpr int kMaxTextureSide = 8192;

std::vector<uint8_t> ReadBytes(const std::string& path, Assets& assets) {
  const auto file = assets.Resolve(path);
  if (!file) throw ContentError(path, "$", "path leaves the content folder");
  std::ifstream in(*file, std::ios::binary);
  if (!in) throw ContentError(path, "$", "file not found");
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Swaps rows in place from the outside in, through one spare row. With height 5, rows 0 and 4
// swap, then 1 and 3, and row 2 stays put.
void FlipRows(std::vector<uint8_t>& rgba, int width, int height) {
  const size_t row = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> tmp(row);
  for (int y = 0; y < height / 2; ++y) {
    uint8_t* a = rgba.data() + static_cast<size_t>(y) * row;
    uint8_t* b = rgba.data() + static_cast<size_t>(height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}

}  // namespace

std::shared_ptr<Texture> DecodeTexture(const std::string& path, const std::vector<uint8_t>& bytes) {
  // The decoder takes the length as an int, so a larger buffer must be refused before the cast
  // below.
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    throw ContentError(path, "$", "empty or oversized picture");
  }
  int w = 0, h = 0, channels = 0;
  // The flip flag is decoder state shared with other callers on this thread; we flip ourselves.
  stbi_set_flip_vertically_on_load_thread(0);
  // The final 4 asks for RGBA whatever the file holds, so the buffer is w * h * 4 bytes even when
  // channels reports 3.
  stbi_uc* pixels =
      stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  if (!pixels)
    throw ContentError(path, "$", std::string("cannot decode picture: ") + stbi_failure_reason());
  if (w <= 0 || h <= 0 || w > kMaxTextureSide || h > kMaxTextureSide) {
    // The decoder owns this buffer, so it has to be freed before throwing.
    stbi_image_free(pixels);
    throw ContentError(path, "$", "picture size out of range");
  }
  std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  FlipRows(rgba, w, h);
  auto texture = std::make_shared<Texture>(w, h, std::move(rgba));
  texture->name = path;
  return texture;
}

// Sizes are clamped, not refused: 0 becomes 1 and 10000 becomes 8192. No pixel data is supplied
// here.
std::shared_ptr<Texture> MakeRenderTarget(int width, int height, std::string name) {
  auto texture = std::make_shared<Texture>();
  texture->width = std::clamp(width, 1, kMaxTextureSide);
  texture->height = std::clamp(height, 1, kMaxTextureSide);
  texture->isRenderTarget = true;
  texture->name = std::move(name);
  return texture;
}

std::shared_ptr<Texture> LoadTextureAsset(const std::string& path, Assets& assets) {
  if (path.ends_with(".json")) {
    const Json j = SceneBuilder::ParseJson(path, assets.ReadText(path));
    if (!j.is_object() || !j.value("renderTarget", false)) {
      throw ContentError(path, "$", "a texture description must say \"renderTarget\": true");
    }
    // Kept as Json so that a string or a fraction such as 256.5 is rejected instead of converted.
    // The range is checked as 64-bit before narrowing to int, since 4294967552 could otherwise
    // wrap to 256.
    const Json w = j.value("width", Json(256)), h = j.value("height", Json(256));
    if (!w.is_number_integer() || !h.is_number_integer() || w.get<int64_t>() < 1 ||
        h.get<int64_t>() < 1 || w.get<int64_t>() > kMaxTextureSide ||
        h.get<int64_t>() > kMaxTextureSide) {
      throw ContentError(path, "$", "render target size must be 1..8192 pixels");
    }
    auto texture = MakeRenderTarget(w.get<int>(), h.get<int>(), path);
    texture->filterLinear = j.value("filterLinear", true);
    return texture;
  }
  return DecodeTexture(path, ReadBytes(path, assets));
}

bool WritePng(const std::string& file, int width, int height, const std::vector<uint8_t>& rgba) {
  // The buffer must cover the whole picture, or the copy below would read past its end; surplus
  // bytes are ignored.
  if (width <= 0 || height <= 0 ||
      rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    return false;
  }
  // PNG rows run top-down, ours bottom-up.
  std::vector<uint8_t> topDown(rgba.begin(),
                               rgba.begin() + static_cast<ptrdiff_t>(width) * height * 4);
  FlipRows(topDown, width, height);
  // The last argument is the row stride in bytes: 1024 for a width of 256.
  return stbi_write_png(file.c_str(), width, height, 4, topDown.data(), width * 4) != 0;
}

}  // namespace rampline::engine::render
