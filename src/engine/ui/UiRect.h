/*
 * Holds rectangles as a lower-left corner and a size, in floats for element space and in whole
 * pixels for clipping. In both, Contains counts points on the edges as inside, and comparison is
 * exact.
 */
#pragma once
// An axis-aligned rectangle in some element's local space (x, y: lower-left corner).
#include "engine/Math.h"

namespace rampline::engine::ui {

struct Rect {
  float x = 0.f, y = 0.f, width = 0.f, height = 0.f;

  Vec2 min() const { return {x, y}; }
  Vec2 max() const { return {x + width, y + height}; }
  Vec2 size() const { return {width, height}; }
  Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool Contains(Vec2 p) const {
    return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height;
  }
  friend bool operator==(const Rect&, const Rect&) = default;
};

// A clip rectangle in whole screen pixels.
struct PixelRect {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(Vec2 p) const {
    return p.x >= static_cast<float>(x) && p.x <= static_cast<float>(x + width) &&
           p.y >= static_cast<float>(y) && p.y <= static_cast<float>(y + height);
  }
  PixelRect Intersect(const PixelRect& o) const;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Takes the larger lower-left and the smaller upper-right corner. Without overlap the size becomes
// 0 rather than negative: x ranges 0..10 and 20..30 give x0 = 20, x1 = 10 and width 0.
inline PixelRect PixelRect::Intersect(const PixelRect& o) const {
  const int x0 = x > o.x ? x : o.x;
  const int y0 = y > o.y ? y : o.y;
  const int x1 = (x + width) < (o.x + o.width) ? (x + width) : (o.x + o.width);
  const int y1 = (y + height) < (o.y + o.height) ? (y + height) : (o.y + o.height);
  return {x0, y0, x1 > x0 ? x1 - x0 : 0, y1 > y0 ? y1 - y0 : 0};
}

}  // namespace rampline::engine::ui
