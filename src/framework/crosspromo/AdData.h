#pragma once
// One element of an ad queue: a promoted app with its creative addresses and, once the
// download manager has fetched them, their local paths. Elements are shared between the
// queue and the download requests waiting for their files (a request may outlive the
// queue that made it when a new waterfall arrives), and the local paths are written by
// download completions while queues read them, so the paths have a lock of their own.
#include <memory>
#include <mutex>
#include <string>

namespace Talvane::CrossPromo {

class AdData {
 public:
  std::string internalIdentifier;
  std::string name;
  std::string remoteHostAssetUrl;
  std::string remoteContentAssetUrl;
  std::string impressionUrl;
  std::string clickUrl;
  std::string creationId;
  std::string mediaType;

  std::string localContentAssetUrl() const;
  std::string localHostAssetUrl() const;
  void SetLocalAssetUrl(bool isContent, const std::string& path);

  bool HostAssetReady() const;
  bool ContentAssetReady() const;

 private:
  mutable std::mutex pathsMutex_;
  std::string localContentAssetUrl_;
  std::string localHostAssetUrl_;
};

using AdDataPtr = std::shared_ptr<AdData>;

}  // namespace Talvane::CrossPromo
