#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/EmbeddedSquare.h"
#include "framework/crosspromo/EmbeddedSquareController.h"
#include "framework/crosspromo/WebViewAdControllers.h"

namespace Talvane::CrossPromo {

std::shared_ptr<AdUnitControllerBase> CreateDefaultAdUnitController(AdUnit unit) {
  switch (unit) {
    case AdUnit::EmbeddedSquare: return std::make_shared<EmbeddedSquareController>();
    case AdUnit::Banner: return std::make_shared<BannerController>();
    case AdUnit::Interstitial: return std::make_shared<InterstitialController>();
    case AdUnit::Rewarded: return std::make_shared<RewardedController>();
  }
  return nullptr;
}

std::shared_ptr<IAd> EmbeddedSquareController::GetAdForPlacement(const std::string& placement) {
  if (!IsAvailable()) return nullptr;
  auto queue = GetQueue(placement);
  if (!queue) return nullptr;
  AdDataPtr element = queue->GetNextReadyQueueElement(false, true);
  if (!element) return nullptr;
  auto square = std::make_shared<EmbeddedSquare>(context().service);
  square->assetUrl = element->localContentAssetUrl();
  square->isVideo = true;
  DisplayedAdInfo& info = square->currentlyDisplayedAdInfo;
  info.placementIdentifier = placement;
  info.creationId = element->creationId;
  info.promotedAppId = element->internalIdentifier;
  info.promotedAppName = element->name;
  info.clickTrackingUrl = element->clickUrl;
  info.impressionTrackingUrl = element->impressionUrl;
  info.promotedMediaType = element->mediaType;
  return square;
}

}  // namespace Talvane::CrossPromo
