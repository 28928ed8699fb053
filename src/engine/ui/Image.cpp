/*
 * Turns an image component into textured triangles. Populate first settles the colour, the texture
 * coordinates and the rectangle, shrunk by FitAspect if asked, and then takes one path: a cropped
 * rectangle or a radial fan for Filled, up to nine patches for Sliced, and otherwise a single
 * rectangle. The fan gets its rim points from EdgePoint.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/SceneObject.h"

namespace rampline::engine::ui {
namespace {

constexpr float kPi = 3.14159265358979f;

// Shrinks the longer side and centres the result: a square sprite in a 200 by 100 rectangle
// becomes 100 by 100, moved 50 to the right. Empty sizes return the rectangle as it is, avoiding a
// division by zero.
Rect FitAspect(const Rect& r, Vec2 spriteSize) {
  if (spriteSize.x <= 0.f || spriteSize.y <= 0.f || r.width <= 0.f || r.height <= 0.f) return r;
  const float aspect = spriteSize.x / spriteSize.y;
  Rect out = r;
  if (r.width / r.height > aspect) {
    out.width = r.height * aspect;
    out.x = r.x + (r.width - out.width) * 0.5f;
  } else {
    out.height = r.width / aspect;
    out.y = r.y + (r.height - out.height) * 0.5f;
  }
  return out;
}

// Where a ray from the centre at `angle` (radians, 0 = +x, counter-clockwise) leaves the rect.
Vec2 EdgePoint(const Rect& r, float angle) {
  const Vec2 c = r.center();
  const Vec2 d{std::cos(angle), std::sin(angle)};
  const float hx = r.width * 0.5f, hy = r.height * 0.5f;
  // A ray almost parallel to an axis never meets the sides across it; the huge distance lets the
  // other pair decide.
  const float tx = std::abs(d.x) > 1e-6f ? hx / std::abs(d.x) : 1e30f;
  const float ty = std::abs(d.y) > 1e-6f ? hy / std::abs(d.y) : 1e30f;
  return c + d * std::min(tx, ty);
}

}  // namespace

void Image::SetNativeSize() {
  if (!sprite) return;
  auto* rt = rectTransform();
  if (!rt) return;
  // With both anchors at one point the parent's size drops out and sizeDelta is the whole size.
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = sprite->size();
}

void Image::Populate(UiMeshBuilder& out, const UiFrame& frame) {
  const Color c = drawnColor();
  const std::shared_ptr<const Texture> texture = sprite ? sprite->texture : nullptr;
  const Vec2 uv0 = sprite ? sprite->uvMin() : Vec2(0.f, 0.f);
  const Vec2 uv1 = sprite ? sprite->uvMax() : Vec2(1.f, 1.f);
  Rect r = frame.rect;
  if (preserveAspect && sprite) r = FitAspect(r, sprite->size());
  const auto uvAt = [&](Vec2 p) {
    const Vec2 t{r.width != 0.f ? (p.x - r.x) / r.width : 0.f,
                 r.height != 0.f ? (p.y - r.y) / r.height : 0.f};
    return uv0 + (uv1 - uv0) * t;
  };

  if (type == Type::Filled) {
    const float amount = std::clamp(fillAmount, 0.f, 1.f);
    if (amount <= 0.f) return;
    if (fillMethod == FillMethod::Horizontal || fillMethod == FillMethod::Vertical) {
      Rect part = r;
      if (fillMethod == FillMethod::Horizontal) {
        part.width = r.width * amount;
        if (fillOrigin == 1) part.x = r.x + r.width - part.width;
      } else {
        part.height = r.height * amount;
        if (fillOrigin == 1) part.y = r.y + r.height - part.height;
      }
      // Texture coordinates come from the cut rectangle, so the sprite is cropped and not
      // squeezed.
      out.AddRect(texture, part, uvAt(part.min()), uvAt(part.max()), c);
      return;
    }
    // Radial: a fan from the centre sweeping `amount` of a full turn from the origin side.
    static constexpr float kStart[4] = {-kPi / 2, 0.f, kPi / 2, kPi};
    const float start = kStart[std::clamp(fillOrigin, 0, 3)];
    const float sweep = 2.f * kPi * amount * (fillClockwise ? -1.f : 1.f);
    // The fan's rim runs along the rectangle: the start and end rays plus every corner between.
    std::vector<float> angles{start, start + sweep};
    const float hx = r.width * 0.5f, hy = r.height * 0.5f;
    for (const float corner :
         {std::atan2(hy, hx), std::atan2(hy, -hx), std::atan2(-hy, -hx), std::atan2(-hy, hx)}) {
      // Corner angles lie within half a turn of 0, while the sweep can run past that either way,
      // so each corner is also tried whole turns away.
      for (float k = -2.f; k <= 2.f; k += 1.f) {
        const float a = corner + k * 2.f * kPi;
        // Negative only strictly between the two rays, in either direction. From -90 degrees
        // sweeping -90, a square's corner at -135 gives -45 * 45, so it is added.
        if ((a - start) * (a - start - sweep) < 0.f) angles.push_back(a);
      }
    }
    std::sort(angles.begin(), angles.end());
    // Keeps the rim in sweep order, from the start ray to the end ray.
    if (sweep < 0.f) std::reverse(angles.begin(), angles.end());
    std::vector<Vec2> points{r.center()};
    points.reserve(angles.size() + 1);
    for (const float a : angles) points.push_back(EdgePoint(r, a));
    std::vector<Vec2> uvs;
    uvs.reserve(points.size());
    for (const Vec2& p : points) uvs.push_back(uvAt(p));
    out.AddFan(texture, points.data(), uvs.data(), static_cast<int>(points.size()), c);
    return;
  }

  if (type == Type::Sliced && sprite && sprite->border != Vec4(0.f)) {
    // Nine patches: corners keep their pixel size, edges and centre stretch.
    const Vec4 b = sprite->border;  // left, bottom, right, top
    // Patch edges: at x 0, width 100 and borders of 10 they are 0, 10, 90 and 100.
    const float xs[4] = {r.x, r.x + b.x, r.x + r.width - b.z, r.x + r.width};
    const float ys[4] = {r.y, r.y + b.y, r.y + r.height - b.w, r.y + r.height};
    const Vec2 texSize = sprite->texture ? Vec2(static_cast<float>(sprite->texture->width),
                                                static_cast<float>(sprite->texture->height))
                                         : Vec2(1.f, 1.f);
    const Rect& s = sprite->rect;
    const float us[4] = {s.x / texSize.x, (s.x + b.x) / texSize.x,
                         (s.x + s.width - b.z) / texSize.x, (s.x + s.width) / texSize.x};
    const float vs[4] = {s.y / texSize.y, (s.y + b.y) / texSize.y,
                         (s.y + s.height - b.w) / texSize.y, (s.y + s.height) / texSize.y};
    for (int yi = 0; yi < 3; ++yi) {
      for (int xi = 0; xi < 3; ++xi) {
        const Rect cell{xs[xi], ys[yi], xs[xi + 1] - xs[xi], ys[yi + 1] - ys[yi]};
        // A side without a border gives empty patches, which are skipped.
        if (cell.width <= 0.f || cell.height <= 0.f) continue;
        out.AddRect(texture, cell, {us[xi], vs[yi]}, {us[xi + 1], vs[yi + 1]}, c);
      }
    }
    return;
  }
  out.AddRect(texture, r, uv0, uv1, c);
}

}  // namespace rampline::engine::ui
