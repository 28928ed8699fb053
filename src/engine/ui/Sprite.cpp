/*
 * Turns image files and JSON atlas descriptions into textures and sprites for the asset system.
 * RegisterSpriteLoaders hooks up three loaders that build on one another: a sprite path with '#'
 * loads the atlas and picks from it, an atlas loads its texture, and a texture path ends in
 * DecodeImage. Sprites share their texture by pointer and hold a pixel rectangle, which the uv
 * methods later turn into texture coordinates. Malformed content raises ContentError naming the
 * file and the JSON position.
 */
#include "engine/ui/Sprite.h"

#include <stb/stb_image.h>

#include <nlohmann/json.hpp>

#include "engine/Assets.h"
#include "engine/ContentError.h"

namespace rampline::engine::ui {

// Without a usable texture the two corners fall back to 0 and 1, which also avoids a division by
// zero. Otherwise pixels are divided by the texture size: x = 64 in a 256 pixel wide texture gives
// u = 0.25.
Vec2 Sprite::uvMin() const {
  if (!texture || texture->width <= 0 || texture->height <= 0) return {0.f, 0.f};
  return {rect.x / static_cast<float>(texture->width),
          rect.y / static_cast<float>(texture->height)};
}

Vec2 Sprite::uvMax() const {
  if (!texture || texture->width <= 0 || texture->height <= 0) return {1.f, 1.f};
  return {(rect.x + rect.width) / static_cast<float>(texture->width),
          (rect.y + rect.height) / static_cast<float>(texture->height)};
}

// Linear search in file order, so of two sprites with the same name the earlier one wins.
std::shared_ptr<Sprite> SpriteAtlas::Find(std::string_view name) const {
  for (const auto& s : sprites) {
    if (s->name == name) return s;
  }
  return nullptr;
}

// A negative index is rejected before the cast to size_t, which would turn it into a huge positive
// number.
std::shared_ptr<Sprite> SpriteAtlas::At(int index) const {
  if (index < 0 || static_cast<size_t>(index) >= sprites.size()) return nullptr;
  return sprites[static_cast<size_t>(index)];
}

std::shared_ptr<Texture> DecodeImage(const std::string& bytes, std::string* error) {
  int w = 0, h = 0, channels = 0;
  stbi_set_flip_vertically_on_load_thread(1);  // Texture rows run bottom-up
  // The final 4 makes the decoder deliver RGBA whatever the file holds, so the copy below can
  // count on w * h * 4 bytes; `channels` receives the file's own count and plays no part.
  stbi_uc* pixels = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &w, &h, &channels, 4);
  // Reset ahead of the null check, so that the early return on a failed decode cannot leave
  // flipping switched on.
  stbi_set_flip_vertically_on_load_thread(0);  // decoder state shared with other callers
  if (!pixels) {
    if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "not an image";
    return nullptr;
  }
  std::vector<uint8_t> rgba(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
  stbi_image_free(pixels);
  return std::make_shared<Texture>(w, h, std::move(rgba));
}

namespace {

std::shared_ptr<Texture> LoadTexture(const std::string& path, Assets& assets) {
  auto file = assets.Resolve(path);
  // Checked before ReadText, so a path outside the content folder is refused without being read.
  if (!file) throw ContentError(path, "$", "path leaves the content folder");
  std::string error;
  auto texture = DecodeImage(assets.ReadText(path), &error);
  if (!texture) throw ContentError(path, "$", "cannot decode image: " + error);
  texture->name = path;
  return texture;
}

Rect ReadRect(const nlohmann::json& j, const std::string& path, const std::string& where) {
  if (!j.is_array() || j.size() != 4) throw ContentError(path, where, "expected [x, y, w, h]");
  for (const auto& v : j) {
    if (!v.is_number()) throw ContentError(path, where, "expected [x, y, w, h]");
  }
  return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j[3].get<float>()};
}

std::shared_ptr<SpriteAtlas> LoadAtlas(const std::string& path, Assets& assets) {
  // Both "sprites/ui" and "sprites/ui.json" name the same atlas file.
  const std::string file = path.ends_with(".json") ? path : path + ".json";
  nlohmann::json doc;
  try {
    doc = nlohmann::json::parse(assets.ReadText(file));
  } catch (const nlohmann::json::exception& e) {
    throw ContentError(file, "$", e.what());
  }
  if (!doc.is_object() || !doc.contains("texture") || !doc["texture"].is_string()) {
    throw ContentError(file, "$.texture", "expected the texture's content path");
  }
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->texture = assets.Load<Texture>(doc["texture"].get<std::string>());
  const float texHeight = static_cast<float>(atlas->texture->height);
  // A missing list yields an atlas with a texture and no sprites; a list of the wrong type is an
  // error.
  const auto& list = doc.value("sprites", nlohmann::json::array());
  if (!list.is_array()) throw ContentError(file, "$.sprites", "expected an array");
  for (size_t i = 0; i < list.size(); ++i) {
    const std::string where = "$.sprites[" + std::to_string(i) + "]";
    const auto& entry = list[i];
    if (!entry.is_object()) throw ContentError(file, where, "expected an object");
    auto sprite = std::make_shared<Sprite>();
    if (entry.contains("name") && !entry["name"].is_string()) {
      throw ContentError(file, where + ".name", "expected a string");
    }
    // An unnamed sprite is called by its position, so the third entry can be found as "2".
    sprite->name = entry.value("name", std::to_string(i));
    sprite->texture = atlas->texture;
    Rect r = entry.contains("rect")
                 ? ReadRect(entry["rect"], file, where + ".rect")
                 : Rect{0.f, 0.f, static_cast<float>(atlas->texture->width), texHeight};
    // Tested while the rectangle is still in the file's top-left coordinates, so it must stay
    // ahead of the flip below.
    if (r.x < 0 || r.y < 0 || r.width <= 0 || r.height <= 0 ||
        r.x + r.width > static_cast<float>(atlas->texture->width) || r.y + r.height > texHeight) {
      throw ContentError(file, where + ".rect", "rectangle lies outside the texture");
    }
    // In a texture 256 pixels high, a rectangle with y = 10 and height 32 gets y = 256 - 10 - 32 =
    // 214.
    r.y = texHeight - r.y - r.height;  // top-left origin in the file, bottom-left in memory
    sprite->rect = r;
    if (entry.contains("pivot")) {
      const auto& p = entry["pivot"];
      if (!p.is_array() || p.size() != 2 || !p[0].is_number() || !p[1].is_number()) {
        throw ContentError(file, where + ".pivot", "expected [x, y]");
      }
      sprite->pivot = {p[0].get<float>(), p[1].get<float>()};
    }
    if (entry.contains("border")) {
      // ReadRect serves here as a reader of four numbers: x, y, width and height carry left,
      // bottom, right and top.
      const Rect b = ReadRect(entry["border"], file, where + ".border");
      sprite->border = {b.x, b.y, b.width, b.height};
    }
    atlas->sprites.push_back(std::move(sprite));
  }
  return atlas;
}

std::shared_ptr<Sprite> LoadSprite(const std::string& path, Assets& assets) {
  // "sprites/ui#coin" splits into the atlas path "sprites/ui" and the name "coin"; a path without
  // '#' is taken as a whole image.
  if (const auto hash = path.find('#'); hash != std::string::npos) {
    auto atlas = assets.Load<SpriteAtlas>(path.substr(0, hash));
    auto found = atlas->Find(std::string_view(path).substr(hash + 1));
    if (!found) throw ContentError(path, "$", "no sprite of that name in the atlas");
    // Returns a copy, so changing the loaded sprite leaves the atlas entry as it was; the texture
    // stays shared.
    return std::make_shared<Sprite>(*found);
  }
  auto texture = assets.Load<Texture>(path);
  auto sprite = std::make_shared<Sprite>();
  sprite->name = path;
  sprite->texture = texture;
  sprite->rect = {0.f, 0.f, static_cast<float>(texture->width),
                  static_cast<float>(texture->height)};
  return sprite;
}

}  // namespace

void RegisterSpriteLoaders() {
  // The renderer registers a richer texture loader (render targets too); keep it when present.
  if (!AssetLoaders::Find<Texture>()) AssetLoaders::Register<Texture>(&LoadTexture);
  AssetLoaders::Register<SpriteAtlas>(&LoadAtlas);
  AssetLoaders::Register<Sprite>(&LoadSprite);
}

}  // namespace rampline::engine::ui
