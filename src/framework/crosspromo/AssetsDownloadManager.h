#pragma once
// Fetches the creatives of the ad queues through the assets service, at most
// MaximumActiveDownloads at once, lowest priority value first. One request per address
// for the whole process: repeated asks share it, and a failed file is never asked again.
//
// Locking: a queue lock may be held while the request lock is taken, never the other way
// round, and no lock of ours is held while the assets service is called, because a cached
// file is answered at once, inside the call.
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/crosspromo/AdData.h"
#include "framework/crosspromo/StablePriorityQueue.h"

namespace Talvane::CrossPromo {

struct AssetRequest {
  std::string remoteUrl;
  std::string localUrl;  // set when downloaded
  bool isContent = true;  // the creative, else the host page
  bool isBeingDownloaded = false;  // stays set after a failure
  bool hasFailed = false;
  std::string failureReason;  // why it failed: the download, or a creative that cannot play
  std::vector<AdDataPtr> elements;  // waiting for this file
};

// Owned through a shared pointer, so that a completion arriving after the owner is gone
// finds nothing to update.
class AssetsDownloadManager : public std::enable_shared_from_this<AssetsDownloadManager> {
 public:
  using Succeeded = std::function<void(const std::string& localPath)>;
  using Failed = std::function<void()>;
  // Downloads one address; calls exactly one of the two, maybe before returning.
  using Downloader =
      std::function<void(const std::string& remoteUrl, Succeeded succeeded, Failed failed)>;
  // Removes the cached file of an address. Default: the facade's assets service.
  using Remover = std::function<void(const std::string& remoteUrl)>;

  // Without a downloader, the facade's assets service fetches temporary resources.
  explicit AssetsDownloadManager(Downloader downloader = {});

  int MaximumActiveDownloads() const;
  void SetMaximumActiveDownloads(int maximum);

  // Adds `element` to the request for `remoteUrl` (made and queued with `priority` when
  // new; a waiting one has its priority value lowered), then starts a download if a slot
  // is free.
  void QueueAssetDownload(const std::string& remoteUrl, bool isContent, const AdDataPtr& element,
                          float priority);
  // Whether a request with that address waits in the priority queue.
  bool IsQueued(const std::string& remoteUrl) const;
  // Empties the priority queue; downloads in flight finish normally.
  void StopAllDownloads();

  // A downloaded creative that cannot be played: failed for the rest of the run (no element
  // counts it as ready any more) and its cached file removed, so that a later run fetches
  // it afresh.
  void MarkUnplayable(const std::string& remoteUrl, const std::string& reason);
  void SetRemover(Remover remover);
  // A copy of every request, in address order, for --dump-state.
  std::vector<AssetRequest> Requests() const;

  // What the manager knows of an address.
  enum class State { Unknown, Waiting, InFlight, Downloaded, Failed };
  // Registers `element` with an existing request (its path is set at once when the file is
  // there) and answers the request's state; Unknown registers nothing.
  State AttachElement(const std::string& remoteUrl, bool isContent, const AdDataPtr& element);

  // Bookkeeping of QueueAssetDownload without starting anything (queues call it under
  // their lock and start downloads after releasing it).
  void EnqueueAssetDownload(const std::string& remoteUrl, bool isContent,
                            const AdDataPtr& element, float priority);
  // Starts at most one download when a slot is free.
  void ProcessQueue();

  int ActiveDownloads() const;
  std::size_t QueuedCount() const;
  std::shared_ptr<const AssetRequest> FindRequest(const std::string& remoteUrl) const;

 private:
  void OnDownloadSucceeded(const std::string& remoteUrl, const std::string& localPath);
  void OnDownloadFailed(const std::string& remoteUrl);

  Downloader downloader_;
  Remover remover_;
  mutable std::mutex requestLock_;
  std::map<std::string, std::shared_ptr<AssetRequest>> requests_;
  StablePriorityQueue<std::shared_ptr<AssetRequest>> queue_;
  int activeDownloads_ = 0;
  int maximumActiveDownloads_ = 3;
};

}  // namespace Talvane::CrossPromo
