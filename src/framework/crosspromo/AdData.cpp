/*
 * Guards an element's two local paths with one mutex, handing them out as copies so that a reader
 * never holds a reference into a string that a download completion is replacing.
 */
#include "framework/crosspromo/AdData.h"

namespace Talvane::CrossPromo {

std::string AdData::localContentAssetUrl() const {
  std::lock_guard lock(pathsMutex_);
  return localContentAssetUrl_;
}

std::string AdData::localHostAssetUrl() const {
  std::lock_guard lock(pathsMutex_);
  return localHostAssetUrl_;
}

void AdData::SetLocalAssetUrl(bool isContent, const std::string& path) {
  std::lock_guard lock(pathsMutex_);
  (isContent ? localContentAssetUrl_ : localHostAssetUrl_) = path;
}

bool AdData::HostAssetReady() const {
  std::lock_guard lock(pathsMutex_);
  // An element without a remote address has nothing to fetch and counts as ready.
  return remoteHostAssetUrl.empty() || !localHostAssetUrl_.empty();
}

bool AdData::ContentAssetReady() const {
  std::lock_guard lock(pathsMutex_);
  return remoteContentAssetUrl.empty() || !localContentAssetUrl_.empty();
}

}  // namespace Talvane::CrossPromo
