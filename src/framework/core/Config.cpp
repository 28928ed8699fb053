#include "framework/core/Config.h"

namespace Talvane {

void Config::Update(const PropertyTree& patch) {
  tree_->Update(patch);
  // Copy first: a node's update handler may read further nodes.
  std::vector<CachedNode> cached = cache_;
  for (const CachedNode& entry : cached) {
    if (entry.object.expired()) continue;
    std::shared_ptr<PropertyTree> touched = patch.GetPropertyTree(entry.key);
    if (!touched && !patch.HasProperty(entry.key)) continue;
    if (std::shared_ptr<PropertyTree> current = tree_->GetPropertyTree(entry.key)) {
      entry.readInPlace(*current);
    }
  }
}

}  // namespace Talvane
