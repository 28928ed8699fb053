#pragma once
// Plays the cross-promotion service's embedded-square adverts into a raw image of the
// main menu while cross-promotion is switched on: one advert is asked for when none is
// showing, the image and its frame appear when the advert has started, and they go when
// the advert hides itself or cross-promotion is switched off. A press on the image is the
// advert's click.
#include <functional>
#include <memory>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/SceneObject.h"
#include "engine/Texture.h"
#include "engine/ui/PointerHandler.h"
#include "engine/ui/RawImage.h"

namespace Talvane::CrossPromo {
class CrossPromoService;
class EmbeddedSquare;
}  // namespace Talvane::CrossPromo

namespace rampline::game {

class EmbeddedSquareAdPlayer : public engine::Component, public engine::ui::PointerHandler {
 public:
  static constexpr int kDefaultRenderTextureResolution = 512;
  // A side above this would be a texture of gigabytes.
  static constexpr int kMaxRenderTextureResolution = 4096;
  int renderTextureResolution = kDefaultRenderTextureResolution;  // pixels a side
  engine::Handle<engine::ui::RawImage> rawImage;
  engine::Handle<engine::SceneObject> frame;  // optional
  std::shared_ptr<engine::Texture> renderTexture;
  bool isShowingAd = false;
  std::shared_ptr<Talvane::CrossPromo::EmbeddedSquare> currentAd;

  // Where the switch and the service come from (AppService and the framework's facade
  // unless a test says otherwise).
  static void SetSources(
      std::function<bool()> isCrossPromoActive,
      std::function<std::shared_ptr<Talvane::CrossPromo::CrossPromoService>()> service);

  void OnCreate() override;
  void OnFrame() override;
  void OnDestroy() override;
  void OnPointerClick(const engine::ui::PointerEvent& event) override;

 private:
  void ShowAd();
  void HideDisplay();
  void OnAdHidden();

  bool destroying_ = false;
  int shownToken_ = 0;
};

}  // namespace rampline::game
