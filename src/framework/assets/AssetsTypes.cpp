/*
 * Registers the assets service with the framework core and turns cache entries into plain
 * descriptions. Registration runs under a once flag and names the services that must initialise
 * first. The description lists the bundle and temporary directories through AssetCache, and needs
 * neither the registration nor a running service.
 */
#include "framework/assets/AssetsTypes.h"

#include <algorithm>
#include <mutex>

#include "framework/assets/AssetCache.h"
#include "framework/assets/AssetsService.h"
#include "framework/core/Core.h"
#include "framework/core/FileUtility.h"
#include "framework/core/FrameHostService.h"
#include "framework/core/LoggerConfiguratorService.h"
#include "framework/core/TypeName.h"

namespace Talvane::Assets {

void RegisterAssetsTypes() {
  static std::once_flag once;
  std::call_once(once, [] {
    ServiceDeclarations declarations;
    // Bundles load over frames: the frame host must be there to subscribe to.
    declarations.initializeAfterServices = {
        TypeName<LoggerConfigurator::ILoggerConfiguratorService>(), TypeName<IFrameHostService>()};
    Core::RegisterServiceContract<IAssetsService>(Core::kAssetsKey, TypeName<AssetsService>(),
                                                  declarations);
    Core::RegisterService<AssetsService, IAssetsService>();
  });
}

std::vector<CachedAssetDescription> DescribeAssetCache(const std::string& persistentDataPath) {
  std::vector<CachedAssetDescription> out;
  // Without a data path there is no root to list, so the answer is empty.
  if (persistentDataPath.empty()) return out;
  DiskFileOperations files;
  for (const char* directory : {AssetCache::kBundlesDirectory, AssetCache::kTemporaryDirectory}) {
    const std::string root = FileUtility::CombinePath({persistentDataPath, directory});
    for (const AssetCacheEntry& entry : AssetCache::List(files, root).entries) {
      CachedAssetDescription description;
      // Drops the root and its separator: with the root "/data", "/data/x/a.bin" loses 6
      // characters and becomes "x/a.bin". The min keeps substr from throwing when a path is
      // shorter than the cut.
      description.path =
          entry.dataFile.substr(std::min(entry.dataFile.size(), persistentDataPath.size() + 1));
      description.kind = directory == AssetCache::kBundlesDirectory ? "resource" : "temporary";
      description.version = entry.meta.fileVersion;
      description.mimeType = entry.meta.mimeType;
      // An entry whose data file is gone is still listed, with present false.
      description.present = entry.dataFileExists;
      out.push_back(std::move(description));
    }
  }
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
  return out;
}

}  // namespace Talvane::Assets
