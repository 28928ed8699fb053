/*
 * Registers AppService under its short name; call_once makes repeated or concurrent calls harmless
 * to the registry.
 */
#include "app/AppTypes.h"

#include <mutex>

#include "app/AppService.h"
#include "engine/ComponentRegistry.h"

namespace rampline::app {

void RegisterAppTypes() {
  static std::once_flag once;
  std::call_once(once,
                 [] { engine::ComponentRegistry::Global().Register<AppService>("AppService"); });
}

}  // namespace rampline::app
