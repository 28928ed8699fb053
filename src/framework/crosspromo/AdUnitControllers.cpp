/*
 * Maps each ad unit to its default controller and builds the embedded square advert from the
 * placement's next ready element. The square gets its local file path and its reporting data up
 * front. Building it leaves the queue where it is; the queue moves on when the impression is
 * reported.
 */
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/EmbeddedSquare.h"
#include "framework/crosspromo/EmbeddedSquareController.h"
#include "framework/crosspromo/WebViewAdControllers.h"

namespace Talvane::CrossPromo {

std::shared_ptr<AdUnitControllerBase> CreateDefaultAdUnitController(AdUnit unit) {
  switch (unit) {
    case AdUnit::EmbeddedSquare:
      return std::make_shared<EmbeddedSquareController>();
    case AdUnit::Banner:
      return std::make_shared<BannerController>();
    case AdUnit::Interstitial:
      return std::make_shared<InterstitialController>();
    case AdUnit::Rewarded:
      return std::make_shared<RewardedController>();
  }
  // Reached by a value outside the four units, such as one cast from an integer.
  return nullptr;
}

std::shared_ptr<IAd> EmbeddedSquareController::GetAdForPlacement(const std::string& placement) {
  // The square needs only its video.
  AdDataPtr element = NextReadyElement(placement, false);
  if (!element) return nullptr;
  // The context holds the service weakly, so the controllers it owns do not keep it alive in a
  // cycle.
  auto square = std::make_shared<EmbeddedSquare>(context().service);
  square->assetUrl = element->localContentAssetUrl();
  square->isVideo = true;
  square->currentlyDisplayedAdInfo = DisplayedAdInfoFor(*element, placement);
  return square;
}

}  // namespace Talvane::CrossPromo
