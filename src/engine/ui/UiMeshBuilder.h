#pragma once
// Appends the triangles of one graphic to a draw list: local points are carried
// to screen pixels by the element's matrix, and consecutive triangles that share
// a texture and a clip rectangle join one batch.
#include <memory>
#include <optional>

#include "engine/ui/UiDrawList.h"
#include "engine/ui/UiRect.h"

namespace rampline::engine::ui {

class UiMeshBuilder {
 public:
  UiMeshBuilder(UiDrawList& list, const Mat4& toScreen, std::optional<PixelRect> clip,
                float alpha = 1.f)
      : list_(list), toScreen_(toScreen), clip_(clip), alpha_(alpha) {}

  // Corners in order lower-left, upper-left, upper-right, lower-right.
  void AddQuad(const std::shared_ptr<const Texture>& texture, const Vec2 (&corners)[4],
               const Vec2 (&uvs)[4], const Color& color);
  // An axis-aligned quad in local units with uv rectangle [uvMin, uvMax].
  void AddRect(const std::shared_ptr<const Texture>& texture, const Rect& r, Vec2 uvMin, Vec2 uvMax,
               const Color& color);
  // A convex polygon as a fan from its first point.
  void AddFan(const std::shared_ptr<const Texture>& texture, const Vec2* points, const Vec2* uvs,
              int count, const Color& color);

 private:
  uint32_t Vertex(Vec2 local, Vec2 uv, const Color& color);
  UiBatch& BatchFor(const std::shared_ptr<const Texture>& texture);

  UiDrawList& list_;
  Mat4 toScreen_;
  std::optional<PixelRect> clip_;
  float alpha_;  // from CanvasGroups above the graphic
};

}  // namespace rampline::engine::ui
