#pragma once
// One ad unit's controller: it keeps the unit's placement queues, filled by the waterfall
// source, and makes adverts from their ready entries.
#include <memory>
#include <string>
#include <vector>

#include "framework/crosspromo/CrossPromoTypes.h"
#include "framework/crosspromo/IAd.h"

namespace Talvane::CrossPromo {

class IAdUnitController {
 public:
  virtual ~IAdUnitController() = default;
  virtual bool IsAvailable() const = 0;
  virtual AdUnit SupportedAdUnit() const = 0;
  virtual void Initialize() = 0;
  virtual void Deinitialize() = 0;
  virtual std::shared_ptr<IAd> GetAdForPlacement(const std::string& placement) = 0;
  virtual void SetWaterfallsData(const std::vector<WaterfallEntry>& entries) = 0;
  virtual bool IsAdAvailableForPlacement(const std::string& placement) = 0;
  virtual void AdvanceQueue(const std::string& placement) = 0;
};

}  // namespace Talvane::CrossPromo
