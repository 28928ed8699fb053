#pragma once
// The last click target: opens the advert's click address with the platform's URL opener
// (http, https and store links only, never through a shell). A refused address is not a
// handled click.
#include "framework/crosspromo/IAdTargets.h"

namespace Talvane::CrossPromo {

class DefaultClickTarget : public IClickTarget {
 public:
  int Priority() const override { return -1000; }
  void Initialize() override {}
  void Deinitialize() override {}
  void ExecuteClick(AdUnit adUnit, const DisplayedAdInfo& info, TargetDone done) override;
};

}  // namespace Talvane::CrossPromo
