#pragma once
// A picture the renderer can draw: CPU pixels (RGBA8, rows bottom-up) that the
// renderer uploads when `version` changes, or a render target the renderer
// draws into (no CPU pixels). Shared by render, UI and text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace rampline::engine {

class Texture {
 public:
  Texture() : id_(NextId()) {}
  Texture(int width, int height, std::vector<uint8_t> rgba)
      : width(width), height(height), rgba(std::move(rgba)), id_(NextId()) {}

  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgba;       // width * height * 4 bytes, empty for render targets
  uint64_t version = 1;            // bump after changing `rgba`
  bool isRenderTarget = false;     // the renderer owns the pixels
  bool filterLinear = true;
  std::string name;                // content path or a description, for logs

  // Stable identity for the renderer's GPU copies.
  uint64_t id() const { return id_; }
  void MarkChanged() { ++version; }

 private:
  static uint64_t NextId() {
    static uint64_t next = 1;
    return next++;
  }
  uint64_t id_;
};

using TexturePtr = std::shared_ptr<Texture>;

}  // namespace rampline::engine
