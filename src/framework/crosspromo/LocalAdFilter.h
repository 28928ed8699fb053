#pragma once
// The device's filter: an app that is already installed is not promoted. The package
// manager is asked by package name (`bundleId`); a query that fails counts as showable.
#include "framework/crosspromo/IAdFilter.h"

namespace Talvane::CrossPromo {

class LocalAdFilter : public IAdFilter {
 public:
  void Initialize() override {}
  void Deinitialize() override {}
  bool CanShowAd(const AdFilterArgs& args) override;
};

}  // namespace Talvane::CrossPromo
