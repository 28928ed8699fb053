/*
 * Keeps the ads of one placement in order, prefetches their files through the download manager and
 * picks the next one that can be shown. Append fills the queue, StartDownloadingAssets requests
 * files for the first elements, and Advance moves the position and requests one more.
 * GetNextReadyQueueElement reads what the downloads have delivered so far. The queue, the position
 * and the list of passed-over indexes share one lock, which is released before downloads are
 * started.
 */
#include "framework/crosspromo/AdQueue.h"

#include <algorithm>

#include "framework/core/Log.h"

namespace Talvane::CrossPromo {
namespace {
constexpr float kPrewarmPriority = 2.f;
}

// Both pointers may be null: without a manager nothing is requested, and without a filter every
// element may be shown.
AdQueue::AdQueue(std::string placementId, std::shared_ptr<AssetsDownloadManager> downloads,
                 std::shared_ptr<IAdFilter> filter)
    : placementId_(std::move(placementId)),
      downloads_(std::move(downloads)),
      filter_(std::move(filter)) {}

void AdQueue::Append(AdDataPtr element) {
  std::lock_guard lock(queueLock_);
  queue_.push_back(std::move(element));
}

bool AdQueue::CanShow(const AdData& element) const {
  if (!filter_) return true;
  AdFilterArgs args;
  args.bundleId = element.internalIdentifier;
  args.numericId = element.internalIdentifier;
  args.name = element.name;
  return filter_->CanShowAd(args);
}

void AdQueue::StartDownloadingAssets(int adsDownloadedInAdvance) {
  Log::InfoFormat("[CP] Starting assets prewarm for placement {0}", placementId_);
  // Each pass requests files for at most one element, so asking for 3 with 5 queued makes three
  // passes, and a negative number makes none. Size() has released the lock before the passes take
  // it again.
  const int count = std::min<int>(adsDownloadedInAdvance, static_cast<int>(Size()));
  for (int i = 0; i < count; ++i) QueueNextAdForDownload();
}

void AdQueue::QueueNextAdForDownload() {
  if (!downloads_) return;
  int queued = 0;
  {
    std::lock_guard lock(queueLock_);
    for (const auto& element : queue_) {
      const bool contentMissing = !element->ContentAssetReady();
      const bool hostMissing = !element->HostAssetReady();
      if (!contentMissing && !hostMissing) continue;
      if (!CanShow(*element)) continue;
      // A file the manager already knows (waiting, in flight or failed) is not asked for
      // again, but the element joins its request so that it learns the path; an element
      // with nothing new to ask for is passed over, so one failed creative does not end
      // the placement's prefetch.
      std::vector<std::pair<std::string, bool>> missing;
      // AttachElement is called for its effect as well as its answer: Unknown means the file must
      // be enqueued below, while any other state leaves it out of the list.
      if (contentMissing &&
          downloads_->AttachElement(element->remoteContentAssetUrl, true, element) ==
              AssetsDownloadManager::State::Unknown) {
        missing.emplace_back(element->remoteContentAssetUrl, true);
      }
      if (hostMissing && downloads_->AttachElement(element->remoteHostAssetUrl, false, element) ==
                             AssetsDownloadManager::State::Unknown) {
        missing.emplace_back(element->remoteHostAssetUrl, false);
      }
      if (missing.empty()) continue;
      for (const auto& [url, isContent] : missing) {
        downloads_->EnqueueAssetDownload(url, isContent, element, kPrewarmPriority);
        ++queued;
      }
      break;
    }
  }
  // Started without our lock: a cached file completes inside the call.
  for (int i = 0; i < queued; ++i) downloads_->ProcessQueue();
}

void AdQueue::Advance() {
  {
    std::lock_guard lock(queueLock_);
    // The position is not wrapped here and may equal the queue's size until
    // GetNextReadyQueueElement resets it to 0.
    ++currentAdIndex_;
  }
  QueueNextAdForDownload();
}

// Reads the queue without locking, so the caller must hold queueLock_ and pass a valid index. The
// two flags only demand a non-empty remote address; both local files are needed whatever they say.
bool AdQueue::IsReady(int index, bool requireHost, bool requireAsset, bool addToNotReady) {
  const AdData& element = *queue_[static_cast<std::size_t>(index)];
  if (requireHost && element.remoteHostAssetUrl.empty()) return false;
  if (requireAsset && element.remoteContentAssetUrl.empty()) return false;
  if (!CanShow(element)) return false;
  if (element.HostAssetReady() && element.ContentAssetReady()) return true;
  // Only an element still waiting for files is recorded, not one refused by the filter or lacking
  // a required address.
  if (addToNotReady) notReadyElements_.push_back(index);
  return false;
}

bool AdQueue::IsNextAdAvailable(bool requireHostContent, bool requireAssetContent) {
  return GetNextReadyQueueElement(requireHostContent, requireAssetContent) != nullptr;
}

AdDataPtr AdQueue::GetNextReadyQueueElement(bool requireHostContent, bool requireAssetContent) {
  std::lock_guard lock(queueLock_);
  const int size = static_cast<int>(queue_.size());
  // Once some element has been ready, this flag stays set and later calls skip the scan. An empty
  // queue finds nothing and returns here, so the modulo below is not reached with a size of zero.
  if (!isAnyAdReady_) {
    for (int i = 0; i < size && !isAnyAdReady_; ++i) {
      if (IsReady(i, requireHostContent, requireAssetContent, false)) isAnyAdReady_ = true;
    }
    if (!isAnyAdReady_) return nullptr;
  }
  if (currentAdIndex_ >= size) currentAdIndex_ = 0;
  // Elements passed over earlier go first, oldest first, and leave the position unchanged.
  // Returning right after the erase means the invalidated iterator is not used again.
  for (auto it = notReadyElements_.begin(); it != notReadyElements_.end(); ++it) {
    const int index = *it;
    if (IsReady(index, requireHostContent, requireAssetContent, false)) {
      notReadyElements_.erase(it);
      return queue_[static_cast<std::size_t>(index)];
    }
  }
  // Tries each element once, starting at the position. With three elements and position 1, if 1
  // still lacks files and 2 is ready, 1 is recorded and 2 is returned with the position left at 2.
  // When the files of 1 arrive, the loop above returns it on the next call. Skipping recorded
  // indexes keeps duplicates out of the list.
  for (int n = 0; n < size; ++n) {
    const bool recorded = std::find(notReadyElements_.begin(), notReadyElements_.end(),
                                    currentAdIndex_) != notReadyElements_.end();
    if (!recorded && IsReady(currentAdIndex_, requireHostContent, requireAssetContent, true)) {
      return queue_[static_cast<std::size_t>(currentAdIndex_)];
    }
    currentAdIndex_ = (currentAdIndex_ + 1) % size;
  }
  return nullptr;
}

std::size_t AdQueue::Size() const {
  std::lock_guard lock(queueLock_);
  return queue_.size();
}

int AdQueue::currentAdIndex() const {
  std::lock_guard lock(queueLock_);
  return currentAdIndex_;
}

std::vector<int> AdQueue::notReadyElements() const {
  std::lock_guard lock(queueLock_);
  return notReadyElements_;
}

// The vector is a copy that can be walked without the lock, but its pointers refer to the same
// shared elements.
std::vector<AdDataPtr> AdQueue::elements() const {
  std::lock_guard lock(queueLock_);
  return queue_;
}

}  // namespace Talvane::CrossPromo
