/*
 * Sorts the files of a cache directory into entries, which a readable meta describes, and strays,
 * then deletes what start-up does not want to keep. Both prunes take one listing, remove its
 * strays, and drop the entries that fail their test: a base outside the kept set, or a data file
 * not accessed recently enough. No state is held between calls.
 */
#include "framework/assets/AssetCache.h"

#include <filesystem>
#include <unordered_set>

#include "framework/assets/AssetFileDownloadRequest.h"
#include "framework/core/Log.h"

namespace Talvane::Assets {

namespace {

constexpr std::string_view kMeta = ".meta";

// Works on the text alone, so paths that do not exist compare too: "/c/a/../b" becomes "/c/b".
std::string Normal(const std::string& path) {
  return std::filesystem::path(path).lexically_normal().string();
}

void RemoveStrays(IAssetFileOperations& files, const std::string& root,
                  const std::vector<std::string>& strays, bool removeEmptyDirectories) {
  for (const std::string& stray : strays) {
    files.Remove(stray);
    if (removeEmptyDirectories) files.RemoveEmptyParents(stray, root);
  }
}

}  // namespace

// Strays need a second pass, since a data file can be listed before the meta that names it. With
// the extension ".png", "/c/logo.meta" gives the base "/c/logo" and claims "/c/logo.png". A
// leftover "/c/logo.meta.tmp" does not end in ".meta", so it becomes a stray.
AssetCacheListing AssetCache::List(IAssetFileOperations& files, const std::string& root) {
  AssetCacheListing listing;
  const std::vector<std::string> all = files.ListFiles(root);
  std::unordered_set<std::string> named;
  for (const std::string& path : all) {
    if (!path.ends_with(kMeta)) continue;
    const std::string base = path.substr(0, path.size() - kMeta.size());
    std::optional<AssetMetadata> meta;
    if (auto text = files.ReadFile(path)) meta = AssetMetadata::Parse(*text);
    if (!meta) continue;  // a stray, below
    AssetCacheEntry entry;
    entry.base = base;
    entry.dataFile = base + meta->fileExtension;
    entry.meta = std::move(*meta);
    named.insert(path);
    named.insert(entry.dataFile);
    listing.entries.push_back(std::move(entry));
  }
  for (const std::string& path : all) {
    if (!named.contains(path)) listing.strays.push_back(path);
  }
  const std::unordered_set<std::string> present(all.begin(), all.end());
  for (AssetCacheEntry& entry : listing.entries) {
    entry.dataFileExists = present.contains(entry.dataFile);
  }
  return listing;
}

// The meta is read before it is removed, because it holds the data file's extension. With an empty
// extension the data file is the base itself, which is removed in either case.
void AssetCache::DeleteEntry(IAssetFileOperations& files, const std::string& base) {
  const std::string meta = base + std::string(kMeta);
  if (auto text = files.ReadFile(meta)) {
    if (auto parsed = AssetMetadata::Parse(*text); parsed && !parsed->fileExtension.empty()) {
      files.Remove(base + parsed->fileExtension);
    }
  }
  files.Remove(base);
  files.Remove(meta);
  files.Remove(base + AssetFileDownloadRequest::kMetaTemporarySuffix);
}

int AssetCache::PruneUndefined(IAssetFileOperations& files, const std::string& root,
                               const std::set<std::string>& keep) {
  std::set<std::string> kept;
  for (const std::string& path : keep) kept.insert(Normal(path));
  const AssetCacheListing listing = List(files, root);
  RemoveStrays(files, root, listing.strays, true);
  int removed = 0;
  for (const AssetCacheEntry& entry : listing.entries) {
    // Configured paths carry no extension; the data file beside them may have one.
    if (kept.contains(Normal(entry.base))) continue;
    DeleteEntry(files, entry.base);
    files.RemoveEmptyParents(entry.base, root);
    Log::InfoFormat("Removed undefined assets resource from the cache: {0}", entry.dataFile);
    ++removed;
  }
  return removed;
}

int AssetCache::PruneUnused(IAssetFileOperations& files, const std::string& root,
                            std::chrono::system_clock::time_point now,
                            std::chrono::seconds retention) {
  const AssetCacheListing listing = List(files, root);
  RemoveStrays(files, root, listing.strays, false);
  int removed = 0;
  for (const AssetCacheEntry& entry : listing.entries) {
    // A missing data file or an unreadable access time gives no value, so the entry is deleted. An
    // access exactly `retention` ago still keeps it.
    const auto accessed = entry.dataFileExists ? files.AccessTime(entry.dataFile) : std::nullopt;
    if (accessed && *accessed >= now - retention) continue;
    DeleteEntry(files, entry.base);
    Log::InfoFormat("Removed unused assets temporary file from the cache: {0}", entry.dataFile);
    ++removed;
  }
  return removed;
}

}  // namespace Talvane::Assets
