/*
 * Downloads creatives with a limited number of slots and passes the local path to the adverts
 * waiting for it. An ask is recorded in requests_ and, when new, in the priority queue;
 * ProcessQueue takes one request out, occupies a slot and calls the downloader. The completion
 * records the result, frees the slot and calls ProcessQueue again, so a backlog drains without
 * further asks. requestLock_ guards the maps, counters and request fields, and is released before
 * the downloader or remover runs.
 */
#include "framework/crosspromo/AssetsDownloadManager.h"

#include <algorithm>
#include <utility>

#include "framework/assets/IAssetsService.h"
#include "framework/core/Core.h"
#include "framework/core/Log.h"

namespace Talvane::CrossPromo {
namespace {

void DownloadThroughAssetsService(const std::string& remoteUrl,
                                  AssetsDownloadManager::Succeeded succeeded,
                                  AssetsDownloadManager::Failed failed) {
  auto assets = Core::Assets<Assets::IAssetsService>();
  if (!assets) {
    Log::Error("[CP] The assets service is not available; creatives cannot be downloaded.");
    // Answering failed, rather than just returning, matters: the completion is what gives the
    // download slot back.
    failed();
    return;
  }
  assets->DownloadTemporaryResource(
      remoteUrl, 1, {},
      [succeeded](std::shared_ptr<Assets::IAssetFileDownloadRequest> request) {
        succeeded(request ? request->DownloadedFileLocation() : std::string());
      },
      [failed](std::shared_ptr<Assets::IAssetFileDownloadRequest>) { failed(); });
}

void RemoveThroughAssetsService(const std::string& remoteUrl) {
  if (auto assets = Core::Assets<Assets::IAssetsService>()) assets->DeleteTemporaryResource(remoteUrl);
}

void AddElement(AssetRequest& request, const AdDataPtr& element) {
  if (!element) return;
  // Compares pointers, so an element that asks repeatedly is listed once and gets its path once.
  if (std::find(request.elements.begin(), request.elements.end(), element) ==
      request.elements.end()) {
    request.elements.push_back(element);
  }
}

}  // namespace

// An empty function selects the assets service, so downloader_ and remover_ can be called without
// a check.
AssetsDownloadManager::AssetsDownloadManager(Downloader downloader)
    : downloader_(downloader ? std::move(downloader) : Downloader(DownloadThroughAssetsService)),
      remover_(RemoveThroughAssetsService) {}

void AssetsDownloadManager::SetRemover(Remover remover) {
  std::lock_guard lock(requestLock_);
  remover_ = remover ? std::move(remover) : Remover(RemoveThroughAssetsService);
}

// Clearing localUrl is as important as setting hasFailed: AttachElement looks at the path first
// and would otherwise still answer Downloaded. Elements already given the path have it taken back
// here.
void AssetsDownloadManager::MarkUnplayable(const std::string& remoteUrl, const std::string& reason) {
  Remover remover;
  {
    std::lock_guard lock(requestLock_);
    auto it = requests_.find(remoteUrl);
    if (it == requests_.end()) {
      // Not fetched through us: remembered as failed all the same.
      auto request = std::make_shared<AssetRequest>();
      request->remoteUrl = remoteUrl;
      // Entered in requests_ but not in the queue, so a later EnqueueAssetDownload finds the
      // request and does not fetch the file.
      it = requests_.emplace(remoteUrl, request).first;
    }
    AssetRequest& request = *it->second;
    request.hasFailed = true;
    request.failureReason = "cannot be played: " + reason;
    request.localUrl.clear();
    for (const auto& element : request.elements) element->SetLocalAssetUrl(request.isContent, "");
    // Copied under the lock because SetRemover may replace it while the copy is being called.
    remover = remover_;
  }
  Log::WarningFormat("[CP] Creative {0} cannot be played ({1}); its cached file is removed.",
                     remoteUrl, reason);
  // Outside our lock: the assets service may call back into us.
  if (remover && !remoteUrl.empty()) remover(remoteUrl);
}

std::vector<AssetRequest> AssetsDownloadManager::Requests() const {
  std::lock_guard lock(requestLock_);
  std::vector<AssetRequest> out;
  // The requests are copied by value, but the elements inside them are still the shared ones.
  for (const auto& [url, request] : requests_) out.push_back(*request);
  return out;
}

int AssetsDownloadManager::MaximumActiveDownloads() const {
  std::lock_guard lock(requestLock_);
  return maximumActiveDownloads_;
}

void AssetsDownloadManager::SetMaximumActiveDownloads(int maximum) {
  std::lock_guard lock(requestLock_);
  // Starts and stops nothing by itself. After lowering the limit, running downloads finish and new
  // ones wait until the count falls below it; at zero none starts.
  maximumActiveDownloads_ = maximum;
}

void AssetsDownloadManager::QueueAssetDownload(const std::string& remoteUrl, bool isContent,
                                               const AdDataPtr& element, float priority) {
  // The two calls lock separately, since the mutex is not recursive. The download started may be
  // another one than this, if it has a lower priority value.
  EnqueueAssetDownload(remoteUrl, isContent, element, priority);
  ProcessQueue();
}

void AssetsDownloadManager::EnqueueAssetDownload(const std::string& remoteUrl, bool isContent,
                                                 const AdDataPtr& element, float priority) {
  std::lock_guard lock(requestLock_);
  auto it = requests_.find(remoteUrl);
  if (it != requests_.end()) {
    AssetRequest& request = *it->second;
    AddElement(request, element);
    if (!request.localUrl.empty()) {
      if (element) element->SetLocalAssetUrl(request.isContent, request.localUrl);
    } else if (auto current = queue_.GetPriority(it->second)) {
      // Halving moves a file forward when it is asked for again. Waiting at 4 and asked with 6, it
      // gets min(2, 3) = 2; asked with 1, it gets 0.5. A request in flight or failed has no queue
      // priority and is left as it is.
      queue_.UpdatePriority(it->second, std::min(*current * 0.5f, priority * 0.5f));
    }
    return;
  }
  auto request = std::make_shared<AssetRequest>();
  request->remoteUrl = remoteUrl;
  request->isContent = isContent;
  AddElement(*request, element);
  requests_.emplace(remoteUrl, request);
  queue_.Enqueue(request, priority);
}

AssetsDownloadManager::State AssetsDownloadManager::AttachElement(const std::string& remoteUrl,
                                                                  bool isContent,
                                                                  const AdDataPtr& element) {
  std::lock_guard lock(requestLock_);
  auto it = requests_.find(remoteUrl);
  if (it == requests_.end()) return State::Unknown;
  AssetRequest& request = *it->second;
  AddElement(request, element);
  // The order of the tests counts: isBeingDownloaded is not cleared on success or failure, so
  // InFlight may be answered only after the other two outcomes are ruled out.
  if (!request.localUrl.empty()) {
    if (element) element->SetLocalAssetUrl(isContent, request.localUrl);
    return State::Downloaded;
  }
  if (request.hasFailed) return State::Failed;
  return request.isBeingDownloaded ? State::InFlight : State::Waiting;
}

bool AssetsDownloadManager::IsQueued(const std::string& remoteUrl) const {
  std::lock_guard lock(requestLock_);
  auto it = requests_.find(remoteUrl);
  return it != requests_.end() && queue_.Contains(it->second);
}

void AssetsDownloadManager::StopAllDownloads() {
  // activeDownloads_ is left alone, because downloads already running still lower it when they
  // answer.
  std::lock_guard lock(requestLock_);
  // The files still waiting are forgotten with their requests, so that a later ask fetches
  // them; downloads in flight, done or failed keep theirs.
  while (auto waiting = queue_.Dequeue()) requests_.erase((*waiting)->remoteUrl);
  queue_.Clear();
}

void AssetsDownloadManager::ProcessQueue() {
  std::shared_ptr<AssetRequest> next;
  {
    std::lock_guard lock(requestLock_);
    // Checking the limit and taking the slot happen under one lock, so two threads cannot both
    // take the last slot. The emptiness test also makes the dereferenced Dequeue below valid.
    if (activeDownloads_ >= maximumActiveDownloads_ || queue_.Empty()) return;
    ++activeDownloads_;
    next = *queue_.Dequeue();
    next->isBeingDownloaded = true;
  }
  const std::string url = next->remoteUrl;
  std::weak_ptr<AssetsDownloadManager> weak = weak_from_this();
  // A manager not owned by a shared pointer has an expired weak pointer from the start. Noting
  // that now distinguishes it from one released later: the first is reached through `this` and
  // must outlive its downloads, the second is skipped.
  const bool shared = !weak.expired();
  // The manager is held for the whole completion, not only while it is looked up: the
  // completion may run on another thread while the owner lets the manager go.
  auto completion = [weak, shared, this](auto&& run) {
    if (!shared) {
      run(this);
      return;
    }
    if (std::shared_ptr<AssetsDownloadManager> self = weak.lock()) run(self.get());
  };
  // Called without the lock, as the downloader may answer inside this call, and both completion
  // handlers take the lock themselves.
  downloader_(
      url,
      [completion, url](const std::string& localPath) {
        completion([&](AssetsDownloadManager* self) { self->OnDownloadSucceeded(url, localPath); });
      },
      [completion, url] {
        completion([&](AssetsDownloadManager* self) { self->OnDownloadFailed(url); });
      });
}

void AssetsDownloadManager::OnDownloadSucceeded(const std::string& remoteUrl,
                                                const std::string& localPath) {
  Log::InfoFormat("[CP] Received asset {0} {1}", remoteUrl, localPath);
  bool found = false;
  {
    std::lock_guard lock(requestLock_);
    auto it = requests_.find(remoteUrl);
    if (it != requests_.end()) {
      found = true;
      AssetRequest& request = *it->second;
      request.localUrl = localPath;
      for (const auto& element : request.elements) {
        element->SetLocalAssetUrl(request.isContent, localPath);
      }
    }
    // The slot is freed even when no request matches; otherwise the limit would shrink for good.
    --activeDownloads_;
  }
  if (!found) Log::WarningFormat("[CP] Could not find matching request for url {0}", remoteUrl);
  ProcessQueue();
}

void AssetsDownloadManager::OnDownloadFailed(const std::string& remoteUrl) {
  {
    std::lock_guard lock(requestLock_);
    auto it = requests_.find(remoteUrl);
    if (it != requests_.end()) {
      // The request stays in requests_, and that is what stops later asks from queueing the
      // address again.
      it->second->hasFailed = true;
      it->second->failureReason = "download failed";
    }
    --activeDownloads_;
  }
  Log::ErrorFormat("[CP] Could not download asset {0}", remoteUrl);
  ProcessQueue();
}

int AssetsDownloadManager::ActiveDownloads() const {
  std::lock_guard lock(requestLock_);
  return activeDownloads_;
}

std::size_t AssetsDownloadManager::QueuedCount() const {
  std::lock_guard lock(requestLock_);
  return queue_.Count();
}

std::shared_ptr<const AssetRequest> AssetsDownloadManager::FindRequest(
    const std::string& remoteUrl) const {
  std::lock_guard lock(requestLock_);
  auto it = requests_.find(remoteUrl);
  // Hands out the live request, not a copy as Requests does, so its fields go on changing as
  // downloads finish.
  return it == requests_.end() ? nullptr : it->second;
}

}  // namespace Talvane::CrossPromo
