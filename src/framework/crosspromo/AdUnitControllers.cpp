#include "framework/crosspromo/AssetsDownloadManager.h"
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
  auto square = std::make_shared<EmbeddedSquare>(context().service);
  square->assetUrl = element->localContentAssetUrl();
  square->isVideo = true;
  square->currentlyDisplayedAdInfo = DisplayedAdInfoFor(*element, placement);
  // An unplayable video is failed for the run for every queue that holds it, and the
  // placement's prefetch moves on past it, as an impression would have moved it.
  std::weak_ptr<AdData> weakElement = element;
  std::weak_ptr<AssetsDownloadManager> downloads = context().downloads;
  std::weak_ptr<AdQueue> weakQueue = GetQueue(placement);
  square->creativeFailed = [weakElement, downloads, weakQueue,
                            remote = element->remoteContentAssetUrl](const std::string& reason) {
    if (auto failed = weakElement.lock()) failed->SetLocalAssetUrl(true, "");
    if (auto manager = downloads.lock()) manager->MarkUnplayable(remote, reason);
    if (auto queue = weakQueue.lock()) queue->QueueNextAdForDownload();
  };
  return square;
}

}  // namespace Talvane::CrossPromo
