#include "framework/crosspromo/CrossPromoService.h"

namespace Talvane::CrossPromo {

std::shared_ptr<AdUnitControllerBase> CreateDefaultAdUnitController(AdUnit) { return nullptr; }

void RegisterAdTargetTypes() {}

}  // namespace Talvane::CrossPromo
