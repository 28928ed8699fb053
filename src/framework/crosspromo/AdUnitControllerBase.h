#pragma once
// What the four ad-unit controllers share: the placement queues, replaced as a whole by
// each waterfall (readers keep the map they took, so a waterfall never pulls a queue from
// under them), the prefetch, availability and rotation.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/crosspromo/AdQueue.h"
#include "framework/crosspromo/IAdUnitController.h"

namespace Talvane::CrossPromo {

class CrossPromoService;

class AdUnitControllerBase : public IAdUnitController {
 public:
  using QueueMap = std::map<std::string, std::shared_ptr<AdQueue>>;

  // What a controller needs from the service: the download manager, the filter and the
  // unit's prefetch depth.
  struct Context {
    std::shared_ptr<AssetsDownloadManager> downloads;
    std::shared_ptr<IAdFilter> filter;
    int adsDownloadedInAdvance = 1;
    std::weak_ptr<CrossPromoService> service;  // what the adverts report to
  };
  void SetContext(Context context);
  Context context() const;

  bool IsAvailable() const override;
  void Initialize() override {}
  void Deinitialize() override {}
  void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) override;
  bool IsAdAvailableForPlacement(const std::string& placement) override;
  void AdvanceQueue(const std::string& placement) override;

  std::shared_ptr<AdQueue> GetQueue(const std::string& placement) const;
  std::shared_ptr<const QueueMap> placementQueues() const;

 protected:
  // What making an advert starts from: the placement's next ready element (the queue is not
  // advanced), or null while the unit is unavailable or has no queue for the placement.
  AdDataPtr NextReadyElement(const std::string& placement, bool requireHostContent) const;
  // What an advert made from `element` for `placement` reports with its impressions and clicks.
  static DisplayedAdInfo DisplayedAdInfoFor(const AdData& element, const std::string& placement);

 private:
  mutable std::mutex mutex_;
  Context context_;
  std::shared_ptr<const QueueMap> placementQueues_ = std::make_shared<QueueMap>();
  bool isAvailable_ = false;
};

}  // namespace Talvane::CrossPromo
