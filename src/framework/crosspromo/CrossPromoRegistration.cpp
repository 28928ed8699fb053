/*
 * Registers the cross-promotion service, with the services it depends on, and the ad target types
 * with the framework core, once per process however often it is called.
 */
#include <mutex>

#include "framework/assets/IAssetsService.h"
#include "framework/core/Core.h"
#include "framework/crosspromo/CrossPromoService.h"
#include "framework/crosspromo/IAdConsentSource.h"

namespace Talvane::CrossPromo {

void RegisterAdTargetTypes();

void RegisterCrossPromoTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    ServiceDeclarations declarations;
    // Needed by the default downloader, which fetches the creatives through it.
    declarations.requiredServices = {TypeName<Assets::IAssetsService>()};
    // The waterfall source asks for consent as soon as it starts.
    declarations.initializeAfterServices = {TypeName<IAdConsentSource>()};
    Core::RegisterService<CrossPromoService>(declarations);
    RegisterAdTargetTypes();
  });
}

}  // namespace Talvane::CrossPromo
