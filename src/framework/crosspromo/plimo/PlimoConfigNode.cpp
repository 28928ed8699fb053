/*
 * Keeps process-wide overrides for two of the node's addresses and chooses between them and the
 * node's own values. Setters and readers share one mutex, so they may run on different threads.
 */
#include "framework/crosspromo/plimo/PlimoConfigNode.h"

#include <mutex>

namespace Talvane::CrossPromo::Plimo {
namespace {
// Function-local statics are built on first use, so an override can be set even during static
// initialisation.
std::mutex& OverrideMutex() {
  static std::mutex mutex;
  return mutex;
}
std::string& Override() {
  static std::string url;
  return url;
}
std::string& BannerContainerOverride() {
  static std::string url;
  return url;
}
}  // namespace

void PlimoConfigNode::SetServiceUrlOverride(std::string url) {
  std::lock_guard lock(OverrideMutex());
  Override() = std::move(url);
}

std::string PlimoConfigNode::ServiceUrlOverride() {
  std::lock_guard lock(OverrideMutex());
  return Override();
}

std::string PlimoConfigNode::EffectiveServiceUrl() const {
  // ServiceUrlOverride takes the mutex itself; locking here as well would deadlock, as std::mutex
  // is not recursive.
  std::string override = ServiceUrlOverride();
  return override.empty() ? serviceUrl : override;
}

void PlimoConfigNode::SetBannerHtmlContainerOverride(std::string url) {
  std::lock_guard lock(OverrideMutex());
  BannerContainerOverride() = std::move(url);
}

std::string PlimoConfigNode::EffectiveBannerHtmlContainer() const {
  // One lock spans the test and the copy, so the override cannot change between them.
  std::lock_guard lock(OverrideMutex());
  return BannerContainerOverride().empty() ? bannerHtmlContainer : BannerContainerOverride();
}

bool PlimoConfigNode::UpgradeVersion() {
  // Only an exact match is upgraded, so a second call changes nothing and answers false.
  if (serviceUrl != kPlainDevelopmentServiceUrl) return false;
  serviceUrl = kDevelopmentServiceUrl;
  return true;
}

}  // namespace Talvane::CrossPromo::Plimo
