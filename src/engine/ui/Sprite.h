#pragma once
// Pictures for UI graphics. A Sprite is a rectangle of a texture with a pivot; a
// SpriteAtlas is a texture (PNG) with a list of named sprites, read from a JSON
// file in content/sprites/:
//   {"texture": "sprites/ui.png", "sprites": [{"name": "coin", "rect": [x, y, w, h],
//    "pivot": [0.5, 0.5], "border": [l, b, r, t]}]}
// Rectangles count pixels from the top-left corner of the image, as drawing tools
// do. Content paths: "sprites/ui" (the atlas), "sprites/ui#coin" (one sprite),
// "sprites/icon.png" (a whole image as one sprite).
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Math.h"
#include "engine/Texture.h"
#include "engine/ui/UiRect.h"

namespace rampline::engine::ui {

struct Sprite {
  std::string name;
  std::shared_ptr<const Texture> texture;
  Rect rect;  // pixels in the texture, origin bottom-left (as Texture rows)
  Vec2 pivot{0.5f, 0.5f};
  Vec4 border{0.f, 0.f, 0.f, 0.f};  // left, bottom, right, top (pixels), for sliced images

  Vec2 size() const { return rect.size(); }
  // Texture coordinates of the sprite's corners (0..1, v up).
  Vec2 uvMin() const;
  Vec2 uvMax() const;
};

struct SpriteAtlas {
  std::shared_ptr<const Texture> texture;
  std::vector<std::shared_ptr<Sprite>> sprites;

  std::shared_ptr<Sprite> Find(std::string_view name) const;
  std::shared_ptr<Sprite> At(int index) const;
};

// Decodes a PNG (or any format the decoder reads) into an RGBA texture with rows
// bottom-up; null with `error` set when the bytes are not an image.
std::shared_ptr<Texture> DecodeImage(const std::string& bytes, std::string* error);

// Registers the loaders for SpriteAtlas and Sprite, and one for Texture ("x.png")
// unless another layer registered its own.
void RegisterSpriteLoaders();

}  // namespace rampline::engine::ui
