#pragma once
// Decides whether a promoted app may be shown on this device.
#include "framework/crosspromo/CrossPromoTypes.h"

namespace Talvane::CrossPromo {

class IAdFilter {
 public:
  virtual ~IAdFilter() = default;
  virtual void Initialize() = 0;
  virtual void Deinitialize() = 0;
  virtual bool CanShowAd(const AdFilterArgs& args) = 0;
};

}  // namespace Talvane::CrossPromo
