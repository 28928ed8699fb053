/*
 * Draws the chosen part of a texture as one rectangle and can size the element to that part's
 * pixels.
 */
#include "engine/ui/RawImage.h"

#include "engine/SceneObject.h"

namespace rampline::engine::ui {

void RawImage::SetNativeSize() {
  auto* rt = rectTransform();
  if (!rt || !texture) return;
  // Merged anchors make sizeDelta the whole size.
  rt->anchorMax = rt->anchorMin;
  rt->sizeDelta = {static_cast<float>(texture->width) * uvRect.width,
                   static_cast<float>(texture->height) * uvRect.height};
}

void RawImage::Populate(UiMeshBuilder& out, const UiFrame& frame) {
  out.AddRect(texture, frame.rect, uvRect.min(), uvRect.max(), drawnColor());
}

}  // namespace rampline::engine::ui
