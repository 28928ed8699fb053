/*
 * Turns a waterfall, a list of adverts, into one queue per placement and answers which advert is
 * ready for a placement. SetWaterfallsData builds the queues with the context given earlier
 * through SetContext, publishes them, starts their downloads and only then reports the unit
 * available. Lookups go through GetQueue on the map that is current at that moment. One mutex
 * guards the context, the map pointer and the flag, and it is released before any call into a
 * queue.
 */
#include "framework/crosspromo/AdUnitControllerBase.h"

#include "framework/core/Log.h"

namespace Talvane::CrossPromo {

void AdUnitControllerBase::SetContext(Context context) {
  std::lock_guard lock(mutex_);
  context_ = std::move(context);
}

AdUnitControllerBase::Context AdUnitControllerBase::context() const {
  std::lock_guard lock(mutex_);
  return context_;
}

bool AdUnitControllerBase::IsAvailable() const {
  std::lock_guard lock(mutex_);
  return isAvailable_;
}

std::shared_ptr<const AdUnitControllerBase::QueueMap> AdUnitControllerBase::placementQueues()
    const {
  std::lock_guard lock(mutex_);
  return placementQueues_;
}

std::shared_ptr<AdQueue> AdUnitControllerBase::GetQueue(const std::string& placement) const {
  // The local shared pointer keeps this map alive through the lookup even if a new waterfall
  // replaces it meanwhile. It is never null, since the member starts as an empty map.
  auto queues = placementQueues();
  auto it = queues->find(placement);
  return it == queues->end() ? nullptr : it->second;
}

AdDataPtr AdUnitControllerBase::NextReadyElement(const std::string& placement,
                                                 bool requireHostContent) const {
  // Nothing here clears the flag again, so this holds back only the first waterfall, until its
  // downloads have been started.
  if (!IsAvailable()) return nullptr;
  auto queue = GetQueue(placement);
  return queue ? queue->GetNextReadyQueueElement(requireHostContent, true) : nullptr;
}

DisplayedAdInfo AdUnitControllerBase::DisplayedAdInfoFor(const AdData& element,
                                                         const std::string& placement) {
  DisplayedAdInfo info;
  info.placementIdentifier = placement;
  info.creationId = element.creationId;
  info.promotedAppId = element.internalIdentifier;
  info.promotedAppName = element.name;
  info.clickTrackingUrl = element.clickUrl;
  info.impressionTrackingUrl = element.impressionUrl;
  info.promotedMediaType = element.mediaType;
  return info;
}

void AdUnitControllerBase::SetWaterfallsData(const std::vector<WaterfallEntry>& entries) {
  const std::string unit = AdUnitName(SupportedAdUnit());
  Log::InfoFormat("[CP] Received waterfalls for {0}. Entries: {1}", unit, entries.size());
  Context context;
  {
    std::lock_guard lock(mutex_);
    context = context_;
  }
  // Built aside and published in one swap: readers see the old queues or the new ones.
  auto queues = std::make_shared<QueueMap>();
  for (const auto& entry : entries) {
    // A placement seen for the first time gets a null entry, which the next check fills. Entries
    // for placements a, b, a give two appends to queue a, in list order, and one to b.
    auto& queue = (*queues)[entry.targetPlacement];
    if (!queue) {
      queue = std::make_shared<AdQueue>(entry.targetPlacement, context.downloads, context.filter);
    }
    auto element = std::make_shared<AdData>();
    element->internalIdentifier = entry.internalId;
    element->name = entry.displayName;
    element->remoteHostAssetUrl = entry.hostAssetUrl;
    auto video = entry.contentAssetsUrl.find("video");
    if (video != entry.contentAssetsUrl.end()) element->remoteContentAssetUrl = video->second;
    element->impressionUrl = entry.impressionUrl;
    element->clickUrl = entry.clickUrl;
    element->creationId = entry.creationId;
    element->mediaType = entry.mediaType;
    queue->Append(std::move(element));
  }
  {
    std::lock_guard lock(mutex_);
    placementQueues_ = queues;
  }
  Log::InfoFormat("[CP] Finished setting waterfalls data for {0}", unit);
  // Runs without the mutex held, because a download can complete inside this call.
  for (const auto& [placement, queue] : *queues) {
    queue->StartDownloadingAssets(context.adsDownloadedInAdvance);
  }
  std::lock_guard lock(mutex_);
  isAvailable_ = true;
}

bool AdUnitControllerBase::IsAdAvailableForPlacement(const std::string& placement) {
  return NextReadyElement(placement, false) != nullptr;
}

// A placement without a queue is ignored.
void AdUnitControllerBase::AdvanceQueue(const std::string& placement) {
  if (auto queue = GetQueue(placement)) queue->Advance();
}

}  // namespace Talvane::CrossPromo
