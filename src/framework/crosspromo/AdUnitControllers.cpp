#include "framework/crosspromo/CrossPromoService.h"

namespace Talvane::CrossPromo {

// The ad units' own controllers (and the adverts they make) are not part of this build
// yet; the service runs its queues without them and reports every unit unavailable.
std::shared_ptr<AdUnitControllerBase> CreateDefaultAdUnitController(AdUnit) { return nullptr; }

}  // namespace Talvane::CrossPromo
