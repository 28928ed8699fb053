#pragma once
// Makes embedded squares from the placement's next entry whose video is downloaded. The
// queue is not advanced here: the square's impression does that.
#include "framework/crosspromo/AdUnitControllerBase.h"

namespace Talvane::CrossPromo {

class EmbeddedSquareController : public AdUnitControllerBase {
 public:
  AdUnit SupportedAdUnit() const override { return AdUnit::EmbeddedSquare; }
  std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) override;
};

}  // namespace Talvane::CrossPromo
