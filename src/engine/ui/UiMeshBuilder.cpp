/*
 * Turns quads, rectangles and convex polygons into indexed triangles at the end of a shared
 * UiDrawList. AddRect builds corners for AddQuad, AddQuad hands them to AddFan, and AddFan picks a
 * batch through BatchFor, appends its points through Vertex and then its indices. A batch covers
 * one contiguous index range, so it must be chosen before the indices are pushed.
 */
#include "engine/ui/UiMeshBuilder.h"

namespace rampline::engine::ui {

uint32_t UiMeshBuilder::Vertex(Vec2 local, Vec2 uv, const Color& color) {
  const Vec4 p = toScreen_ * Vec4(local, 0.f, 1.f);
  list_.vertices.push_back(
      UiVertex{Vec2(p.x, p.y), uv, {color.r, color.g, color.b, color.a * alpha_}});
  return static_cast<uint32_t>(list_.vertices.size() - 1);
}

// Only the last batch can be extended: joining an earlier one would break the drawing order and
// that batch's contiguous range. Clip boxes are compared only when both sides have one.
UiBatch& UiMeshBuilder::BatchFor(const std::shared_ptr<const Texture>& texture) {
  const bool clip = clip_.has_value();
  if (!list_.batches.empty()) {
    UiBatch& last = list_.batches.back();
    const bool sameClip =
        last.clip == clip && (!clip || (last.clipX == clip_->x && last.clipY == clip_->y &&
                                        last.clipW == clip_->width && last.clipH == clip_->height));
    if (last.texture == texture && sameClip) return last;
  }
  UiBatch b;
  b.texture = texture;
  b.firstIndex = static_cast<uint32_t>(list_.indices.size());
  b.clip = clip;
  if (clip) {
    b.clipX = clip_->x;
    b.clipY = clip_->y;
    b.clipW = clip_->width;
    b.clipH = clip_->height;
  }
  list_.batches.push_back(std::move(b));
  return list_.batches.back();
}

void UiMeshBuilder::AddQuad(const std::shared_ptr<const Texture>& texture, const Vec2 (&corners)[4],
                            const Vec2 (&uvs)[4], const Color& color) {
  AddFan(texture, corners, uvs, 4, color);
}

void UiMeshBuilder::AddRect(const std::shared_ptr<const Texture>& texture, const Rect& r,
                            Vec2 uvMin, Vec2 uvMax, const Color& color) {
  if (r.width == 0.f || r.height == 0.f) return;
  const Vec2 corners[4] = {
      {r.x, r.y}, {r.x, r.y + r.height}, {r.x + r.width, r.y + r.height}, {r.x + r.width, r.y}};
  const Vec2 uvs[4] = {
      {uvMin.x, uvMin.y}, {uvMin.x, uvMax.y}, {uvMax.x, uvMax.y}, {uvMax.x, uvMin.y}};
  AddQuad(texture, corners, uvs, color);
}

void UiMeshBuilder::AddFan(const std::shared_ptr<const Texture>& texture, const Vec2* points,
                           const Vec2* uvs, int count, const Color& color) {
  if (count < 3 || color.a * alpha_ <= 0.f) return;
  // The reference stays valid below because Vertex grows the vertex list, not the batch list.
  UiBatch& batch = BatchFor(texture);
  const uint32_t first = Vertex(points[0], uvs[0], color);
  for (int i = 1; i < count; ++i) Vertex(points[i], uvs[i], color);
  // Four points starting at vertex 8 give the triangles 8, 9, 10 and 8, 10, 11.
  for (int i = 1; i + 1 < count; ++i) {
    list_.indices.push_back(first);
    list_.indices.push_back(first + static_cast<uint32_t>(i));
    list_.indices.push_back(first + static_cast<uint32_t>(i + 1));
  }
  batch.indexCount = static_cast<uint32_t>(list_.indices.size()) - batch.firstIndex;
}

}  // namespace rampline::engine::ui
