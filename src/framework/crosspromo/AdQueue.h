#pragma once
// The ad queue of one placement of one ad unit: the waterfall's apps in order, a rotation
// cursor that impressions advance, and the prefetch of the next few creatives. Entries
// found showable but not yet downloaded are remembered and offered first once their files
// arrive. All state is guarded by queueLock; the download manager's lock is only ever
// taken after it.
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/AssetsDownloadManager.h"
#include "framework/crosspromo/IAdFilter.h"

namespace Talvane::CrossPromo {

class AdQueue {
 public:
  AdQueue(std::string placementId, std::shared_ptr<AssetsDownloadManager> downloads,
          std::shared_ptr<IAdFilter> filter);

  const std::string& placementId() const { return placementId_; }

  // Filling happens before the queue is published to readers.
  void Append(AdDataPtr element);

  void StartDownloadingAssets(int adsDownloadedInAdvance);
  void QueueNextAdForDownload();
  void Advance();
  bool IsNextAdAvailable(bool requireHostContent, bool requireAssetContent);
  AdDataPtr GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent);

  // For tests and diagnostics.
  std::size_t Size() const;
  int currentAdIndex() const;
  std::vector<int> notReadyElements() const;
  std::vector<AdDataPtr> elements() const;

 private:
  bool CanShow(const AdData& element) const;
  bool IsReady(int index, bool requireHost, bool requireAsset, bool addToNotReady);

  std::string placementId_;
  std::shared_ptr<AssetsDownloadManager> downloads_;
  std::shared_ptr<IAdFilter> filter_;

  mutable std::mutex queueLock_;
  std::vector<AdDataPtr> queue_;
  int currentAdIndex_ = 0;
  std::vector<int> notReadyElements_;
  bool isAnyAdReady_ = false;
};

}  // namespace Talvane::CrossPromo
