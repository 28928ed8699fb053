/*
 * Lists a resource's variants and converts the retention from days to seconds.
 */
#include "framework/assets/AssetsConfigNode.h"

#include <algorithm>

namespace Talvane::Assets {

// The pointers lead into this resource and last only while it and its variants stay unchanged.
std::vector<const AssetsResourceVariant*> AssetsResource::GetVariants() const {
  std::vector<const AssetsResourceVariant*> out;
  if (variants.empty()) {
    out.push_back(&defaultVariant);
  } else {
    for (const auto& variant : variants) out.push_back(&variant);
  }
  return out;
}

std::chrono::seconds AssetsConfigNode::temporaryResourcesRetentionTimeSpan() const {
  // The cache starts as -1 days and zero seconds, which is already right for -1; 7 days give
  // 604800 seconds.
  if (cachedRetentionDays_ != temporaryResourcesRetention) {
    // A negative retention counts as zero days.
    const std::int64_t days = std::max(temporaryResourcesRetention, 0);
    cachedRetention_ = std::chrono::seconds(days * 24 * 60 * 60);
    cachedRetentionDays_ = temporaryResourcesRetention;
  }
  return cachedRetention_;
}

}  // namespace Talvane::Assets
