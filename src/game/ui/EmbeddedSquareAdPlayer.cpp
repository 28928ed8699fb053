/*
 * Polls the cross-promotion switch each frame and runs at most one advert at a time through a
 * render texture owned by this component. ShowAd requests the advert and hands it the texture; the
 * advert's Shown event then reveals the image and frame, and its hidden callback leads to
 * OnAdHidden, which frees the slot for the next request. isShowingAd is set from the request on,
 * not from the first picture, so no second request goes out while an advert is starting. Switching
 * off and destruction both unsubscribe from Shown before hiding the advert.
 */
#include "game/ui/EmbeddedSquareAdPlayer.h"

#include "app/AppService.h"
#include "engine/EngineLog.h"
#include "engine/SceneObject.h"
#include "engine/ui/RawImage.h"
#include "framework/core/Core.h"
#include "framework/core/Log.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/EmbeddedSquare.h"

namespace rampline::game {
namespace {

using Talvane::CrossPromo::AdUnit;
using Talvane::CrossPromo::CrossPromoService;
using Talvane::CrossPromo::EmbeddedSquare;

// An empty function means the default source is used, so calling SetSources with two empty
// functions restores the normal behaviour.
struct Sources {
  std::function<bool()> isCrossPromoActive;
  std::function<std::shared_ptr<CrossPromoService>()> service;
};

Sources& Installed() {
  static Sources sources;
  return sources;
}

bool IsCrossPromoActive() {
  if (Installed().isCrossPromoActive) return Installed().isCrossPromoActive();
  app::AppService* app = app::AppService::Instance();
  return app && app->IsCrossPromoActive();
}

std::shared_ptr<CrossPromoService> Service() {
  if (Installed().service) return Installed().service();
  return Talvane::Core::GetService<CrossPromoService>();
}

}  // namespace

void EmbeddedSquareAdPlayer::SetSources(
    std::function<bool()> isCrossPromoActive,
    std::function<std::shared_ptr<CrossPromoService>()> service) {
  Installed() = {std::move(isCrossPromoActive), std::move(service)};
}

void EmbeddedSquareAdPlayer::OnCreate() {
  int side = renderTextureResolution;
  // Checked before the buffer is sized, since a negative side would turn into a huge size_t. The
  // default of 512 takes 512 * 512 * 4 = 1,048,576 bytes, all zero.
  if (side < 1 || side > kMaxRenderTextureResolution) {
    engine::EngineLog::Error("content error: " + sceneObject().Path() +
                             ": renderTextureResolution " + std::to_string(side) +
                             " is outside 1.." + std::to_string(kMaxRenderTextureResolution) +
                             "; using " + std::to_string(kDefaultRenderTextureResolution));
    side = kDefaultRenderTextureResolution;
    renderTextureResolution = side;
  }
  renderTexture = std::make_shared<engine::Texture>(
      side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4, 0));
  renderTexture->name = "embedded square render target";
  if (auto* image = rawImage.get()) {
    image->texture = renderTexture;
    image->SetEnabled(false);
  }
  if (auto* decoration = frame.get()) decoration->SetActive(false);
}

void EmbeddedSquareAdPlayer::OnFrame() {
  if (IsCrossPromoActive()) {
    if (!isShowingAd) {
      auto service = Service();
      if (service && service->IsAdAvailable(AdUnit::EmbeddedSquare)) ShowAd();
    }
    return;
  }
  // Switched off: the advert on screen is hidden too, so that it stops playing and
  // reporting impressions.
  if (currentAd) {
    // The local pointer keeps the advert alive during Hide even if that calls back into
    // OnAdHidden. Unsubscribing first keeps a late Shown event from revealing the image again.
    auto ad = std::move(currentAd);
    ad->Shown.Unsubscribe(shownToken_);
    if (!ad->isDestroyed) ad->Hide();
  }
  currentAd.reset();
  isShowingAd = false;
  HideDisplay();
}

void EmbeddedSquareAdPlayer::ShowAd() {
  isShowingAd = true;
  auto service = Service();
  auto ad = service
                ? std::dynamic_pointer_cast<EmbeddedSquare>(service->GetAd(AdUnit::EmbeddedSquare))
                : nullptr;
  if (!ad) return;  // no further request until cross-promotion is switched off and on
  currentAd = ad;
  engine::Handle<EmbeddedSquareAdPlayer> self(this);
  // The advert's own event stores this handler, so a shared pointer in it would keep the advert
  // alive through itself. The handler removes itself on its first run.
  shownToken_ = ad->Shown.Subscribe([self, weak = std::weak_ptr<EmbeddedSquare>(ad)] {
    auto* player = self.get();
    auto shown = weak.lock();
    if (!player || !shown) return;
    shown->Shown.Unsubscribe(player->shownToken_);
    if (auto* image = player->rawImage.get()) image->SetEnabled(true);
    if (auto* decoration = player->frame.get()) decoration->SetActive(true);
  });
  ad->Show(renderTexture, &sceneObject(), [self](EmbeddedSquare&) {
    if (auto* player = self.get()) player->OnAdHidden();
  });
}

void EmbeddedSquareAdPlayer::OnAdHidden() {
  // Hide in OnDestroy may call back here; resetting currentAd then could destroy the advert in the
  // middle of its own call.
  if (destroying_) return;
  currentAd.reset();
  isShowingAd = false;
  HideDisplay();
}

void EmbeddedSquareAdPlayer::HideDisplay() {
  if (auto* image = rawImage.get()) image->SetEnabled(false);
  if (auto* decoration = frame.get()) decoration->SetActive(false);
}

void EmbeddedSquareAdPlayer::OnPointerClick(const engine::ui::PointerEvent&) {
  Talvane::Log::Info("[CrossPromo] Clicked an ad");
  if (currentAd) currentAd->Click();
}

void EmbeddedSquareAdPlayer::OnDestroy() {
  destroying_ = true;
  if (currentAd) {
    currentAd->Shown.Unsubscribe(shownToken_);
    if (!currentAd->isDestroyed) currentAd->Hide();
  }
  currentAd.reset();
  if (auto* image = rawImage.get()) {
    image->SetEnabled(false);
    // The image shares ownership of the texture, so both references must go before it can be
    // freed.
    image->texture.reset();
  }
  renderTexture.reset();
  if (auto* decoration = frame.get()) decoration->SetActive(false);
}

}  // namespace rampline::game
