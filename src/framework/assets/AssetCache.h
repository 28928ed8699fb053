#pragma once
// The on-disk cache as files: which downloads a directory holds (a readable meta naming an
// existing data file), and the start-up clean-up. Everything is found by walking the cache
// directory itself, so nothing outside it is ever named, and no path is built from a meta
// the reader refused.
#include <chrono>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "framework/assets/AssetFileOperations.h"
#include "framework/assets/AssetMetadata.h"

namespace Talvane::Assets {

struct AssetCacheEntry {
  std::string base;      // absolute path without extension (the meta is base + ".meta")
  std::string dataFile;  // base + the meta's extension
  bool dataFileExists = false;
  AssetMetadata meta;
};

struct AssetCacheListing {
  std::vector<AssetCacheEntry> entries;  // one per readable meta
  // Files no readable meta names: unreadable metas, leftovers of interrupted writes and
  // transfers, and data files whose meta is gone.
  std::vector<std::string> strays;
};

class AssetCache {
 public:
  static constexpr const char* kBundlesDirectory = "AssetBundles";
  static constexpr const char* kTemporaryDirectory = "Temp";

  static AssetCacheListing List(IAssetFileOperations& files, const std::string& root);

  // Start-up, configured resources: deletes every entry whose base is not in `keep` (with the
  // directories it emptied), and every stray. Answers how many entries went.
  static int PruneUndefined(IAssetFileOperations& files, const std::string& root,
                            const std::set<std::string>& keep);
  // Start-up, temporary resources: deletes every entry whose data file was last accessed more
  // than `retention` before `now` (empty directories stay), and every stray.
  static int PruneUnused(IAssetFileOperations& files, const std::string& root,
                         std::chrono::system_clock::time_point now, std::chrono::seconds retention);

  // Removes the data file, the file without extension, its meta and a meta temporary.
  static void DeleteEntry(IAssetFileOperations& files, const std::string& base);
};

}  // namespace Talvane::Assets
