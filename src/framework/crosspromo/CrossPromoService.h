#pragma once
// The cross-promotion service: the publisher's own adverts for its other apps in four ad
// units. A waterfall source fills each unit's controller; the game asks whether an advert
// is available and takes it; the adverts report impressions and clicks back here, where
// pluggable targets execute them in priority order. Started by the facade after the
// assets service (and the consent service, when there is one); main thread.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/core/CoreService.h"
#include "framework/crosspromo/IAdConsentSource.h"
#include "framework/crosspromo/AdUnitControllerBase.h"
#include "framework/crosspromo/AssetsDownloadManager.h"
#include "framework/crosspromo/CrossPromoConfigNode.h"
#include "framework/crosspromo/IAdFilter.h"
#include "framework/crosspromo/IAdTargets.h"
#include "framework/crosspromo/IWaterfallsSource.h"

namespace Talvane {
class Config;
}

namespace Talvane::CrossPromo {

class CrossPromoService : public CoreService,
                          public std::enable_shared_from_this<CrossPromoService> {
 public:
  CrossPromoService();
  ~CrossPromoService() override;

  // Seams for tools and tests; set before the service starts.
  void UseConfig(std::shared_ptr<Config> config) { config_ = std::move(config); }
  void SetAdUnitController(AdUnit unit, std::shared_ptr<AdUnitControllerBase> controller);
  void SetAdFilter(std::shared_ptr<IAdFilter> filter) { adFilter_ = std::move(filter); }
  // Replaces the discovery of target classes.
  void SetTargets(std::vector<std::shared_ptr<IImpressionTarget>> impressionTargets,
                  std::vector<std::shared_ptr<IClickTarget>> clickTargets);
  void SetDownloader(AssetsDownloadManager::Downloader downloader);

  bool IsAdAvailable(AdUnit adUnit);
  bool IsAdAvailable(AdUnit adUnit, const std::string& placement);
  std::shared_ptr<IAd> GetAd(AdUnit adUnit);
  std::shared_ptr<IAd> GetAd(AdUnit adUnit, const std::string& placement);
  // The forms keyed by the advert's class (Banner, EmbeddedSquare, Interstitial, Rewarded);
  // any other class fails with "Unsupported ad type: {0}" (AdUnitOf) and answers none.
  bool IsAdAvailable(std::type_index adType) {
    auto unit = AdUnitOf(adType);
    return unit && IsAdAvailable(*unit);
  }
  bool IsAdAvailable(std::type_index adType, const std::string& placement) {
    auto unit = AdUnitOf(adType);
    return unit && IsAdAvailable(*unit, placement);
  }
  std::shared_ptr<IAd> GetAd(std::type_index adType) {
    auto unit = AdUnitOf(adType);
    return unit ? GetAd(*unit) : nullptr;
  }
  std::shared_ptr<IAd> GetAd(std::type_index adType, const std::string& placement) {
    auto unit = AdUnitOf(adType);
    return unit ? GetAd(*unit, placement) : nullptr;
  }
  template <class T>
  bool IsAdAvailable() {
    return IsAdAvailable(std::type_index(typeid(T)));
  }
  template <class T>
  bool IsAdAvailable(const std::string& placement) {
    return IsAdAvailable(std::type_index(typeid(T)), placement);
  }
  template <class T>
  std::shared_ptr<T> GetAd() {
    return std::dynamic_pointer_cast<T>(GetAd(std::type_index(typeid(T))));
  }
  template <class T>
  std::shared_ptr<T> GetAd(const std::string& placement) {
    return std::dynamic_pointer_cast<T>(GetAd(std::type_index(typeid(T)), placement));
  }
  // The unit an advert class stands for: Banner 1, EmbeddedSquare 0, Interstitial 2,
  // Rewarded 3. Any other class is reported through the exception policy as an
  // ArgumentException "Unsupported ad type: {class name}" and has none.
  static std::optional<AdUnit> AdUnitOf(std::type_index adType);

  bool CanShowAd(const AdFilterArgs& args);

  // Advances the placement's queue and offers the impression to the targets.
  void ExecuteImpression(AdUnit adUnit, const DisplayedAdInfo& info);
  // `done` runs when the run ends, with whether a target handled the click.
  void ExecuteClickAsync(AdUnit adUnit, const DisplayedAdInfo& info,
                         std::function<void(bool handled)> done = {});

  std::shared_ptr<IAdUnitController> GetAdUnitController(AdUnit adUnit);
  const AdUnitConfiguration& GetAdUnitConfiguration(AdUnit adUnit);
  const std::shared_ptr<AssetsDownloadManager>& GetAssetsDownloadManager() const {
    return downloads_;
  }
  const std::shared_ptr<IWaterfallsSource>& WaterfallsSource() const { return waterfallsSource_; }
  std::shared_ptr<CrossPromoConfigNode> configNode() const { return configNode_; }
  const std::vector<std::shared_ptr<IImpressionTarget>>& impressionTargets() const {
    return impressionTargets_;
  }
  const std::vector<std::shared_ptr<IClickTarget>>& clickTargets() const { return clickTargets_; }

 protected:
  bool OnInitialize() override;
  void OnDeinitialize() override;

 private:
  std::shared_ptr<AdUnitControllerBase>& Controller(AdUnit unit);
  void CreateTargets();
  // The waterfall source starts (and with it every request: queue, creatives, tracking) once
  // the privacy policy is accepted, at once when it already is or no consent service exists.
  void StartWaterfallsWhenPrivacyAllows();
  void StopWaitingForPrivacy();

  std::shared_ptr<Config> config_;
  std::shared_ptr<CrossPromoConfigNode> configNode_;
  std::array<std::shared_ptr<AdUnitControllerBase>, 4> controllers_;
  std::shared_ptr<IAdFilter> adFilter_;
  std::shared_ptr<IWaterfallsSource> waterfallsSource_;
  std::vector<std::shared_ptr<IImpressionTarget>> impressionTargets_;
  std::vector<std::shared_ptr<IClickTarget>> clickTargets_;
  bool targetsGiven_ = false;
  std::shared_ptr<AssetsDownloadManager> downloads_;
  std::shared_ptr<IAdConsentSource> privacyConsent_;  // while waiting for the privacy answer
  int privacyToken_ = 0;
};

// The waterfall source's type name used in place of the node's (a development server given
// on the command line); empty: the node's.
void SetWaterfallsSourceOverride(std::string typeName);

// The controller the service makes for a unit by default (the ad units' own).
std::shared_ptr<AdUnitControllerBase> CreateDefaultAdUnitController(AdUnit unit);

// Registers the service, its targets and filters with the facade. Idempotent.
void RegisterCrossPromoTypes();

}  // namespace Talvane::CrossPromo
