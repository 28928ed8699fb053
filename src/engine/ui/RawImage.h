#pragma once
// Shows a whole texture or render target (video, advert creative) over its rectangle.
#include <memory>

#include "engine/Texture.h"
#include "engine/ui/Graphic.h"

namespace rampline::engine::ui {

class RawImage : public Graphic {
 public:
  std::shared_ptr<Texture> texture;  // null draws plain colour
  Rect uvRect{0.f, 0.f, 1.f, 1.f};

  void SetNativeSize();
  void Populate(UiMeshBuilder& out, const UiFrame& frame) override;
};

}  // namespace rampline::engine::ui
