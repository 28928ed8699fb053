#pragma once
// Makes the assets service known to the framework's facade (its Assets slot), and
// describes the cache for the program's state dump.
#include <cstdint>
#include <string>
#include <vector>

namespace Talvane::Assets {

// Registers the contract and the service class. Idempotent; call before the framework starts.
void RegisterAssetsTypes();

struct CachedAssetDescription {
  std::string path;  // of the data file, relative to the persistent data directory
  std::string kind;  // "resource" or "temporary"
  std::uint32_t version = 0;
  std::string mimeType;
  bool present = false;  // the data file exists
};

// Every download the cache under `persistentDataPath` holds, sorted by path.
std::vector<CachedAssetDescription> DescribeAssetCache(const std::string& persistentDataPath);

}  // namespace Talvane::Assets
