/*
 * Registers the core's own types with the reflection registry, which FindServices later searches.
 * It has to run before the first start, and the once_flag makes repeated preparation harmless.
 */
#include <mutex>

#include "framework/core/Core.h"
#include "framework/core/FrameHostService.h"
#include "framework/core/LoggerConfiguratorService.h"
#include "framework/core/LoggerOutput.h"
#include "framework/core/LoggerOutputInitializer.h"

namespace Talvane {

void Core::RegisterCoreTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    using namespace LoggerConfigurator;
    FilteredLogger::Output::RegisterOutputTypes();
    ReflectionUtility::Register<LoggerConfiguratorConfigNode>(
        {"Talvane.LoggerConfigurator.LoggerOutputConfig"});

    RegisterServiceContract<ILoggerConfiguratorService>(kLoggerConfiguratorKey,
                                                        TypeName<LoggerConfiguratorService>());
    RegisterService<LoggerConfiguratorService, ILoggerConfiguratorService>();

    ServiceDeclarations frameHost;
    // Names the contract rather than the class, so the order holds for whichever logger
    // configurator the document chooses. MergedDeclarations passes it on to every frame host
    // implementation.
    frameHost.initializeAfterServices = {TypeName<ILoggerConfiguratorService>()};
    RegisterServiceContract<IFrameHostService>(kFrameHostKey, TypeName<FrameHostService>(),
                                               frameHost);
    RegisterService<FrameHostService, IFrameHostService>();

    FilteredLogger::LoggerOutputInitializer::RegisterLoaderType<LoggerConfiguratorOutputLoader>();
  });
}

}  // namespace Talvane
