/*
 * Answers where configured resources and temporary downloads lie in the cache, whether they are
 * current, and which may be deleted. Locate turns a resource name and optional variant into
 * checked paths and a key for downloads_, while temporary files are found by their URL. Absolute
 * maps both kinds of relative path to the disk, and CachedMeta decides whether an entry counts as
 * present. OnInitialize must set the configuration node before look-ups can succeed. Touch and
 * AdmitTemporary share inUse_, which protects files from being evicted to make room.
 */
#include "framework/assets/AssetsService.h"

#include <algorithm>
#include <set>

#include "framework/assets/AssetBundle.h"
#include "framework/assets/AssetCache.h"
#include "framework/assets/AssetMetadata.h"
#include "framework/assets/TemporaryResourceName.h"
#include "framework/core/Config.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FileUtility.h"
#include "framework/core/FrameHostService.h"
#include "framework/core/Log.h"

namespace Talvane::Assets {

namespace {

// Has to stay equal to AssetFileDownloadRequest::kMetaSuffix, since this code looks for the meta
// files that the downloads write.
constexpr std::string_view kMeta = ".meta";

// A part of a cache path taken from configuration: relative, inside, no NUL.
bool IsSafePart(std::string_view part) {
  // Empty text is refused here, so callers that allow an empty variant identifier test for that
  // before asking.
  return !part.empty() && FileUtility::IsSafeRelativePath(part);
}

// The leading space lets the result follow a quoted resource name directly: "hd" yields ' variant
// "hd"', and an unnamed variant adds nothing to the message.
std::string VariantText(const AssetsResourceVariant& variant) {
  return variant.identifier.empty() ? std::string() : " variant \"" + variant.identifier + "\"";
}

// Drops slashes and backslashes from the front only: "//ui/logo" becomes "ui/logo", and "/"
// becomes empty.
std::string StripLeadingSeparators(std::string_view path) {
  while (!path.empty() && (path.front() == '/' || path.front() == '\\')) path.remove_prefix(1);
  return std::string(path);
}

}  // namespace

AssetsService::AssetsService() : files_(DiskFileOperations::Shared()) {}

AssetsService::~AssetsService() = default;

// Passing null goes back to the real disk, so files_ can be used without a test elsewhere.
void AssetsService::SetFileOperations(std::shared_ptr<IAssetFileOperations> files) {
  files_ = files ? std::move(files) : DiskFileOperations::Shared();
}

bool AssetsService::OnInitialize() {
  // A configuration set on the service takes precedence over the global one; with neither, a
  // default node supplies the limits and an empty resource list.
  std::shared_ptr<Config> config = config_ ? config_ : Core::Config();
  configNode_ = config ? config->GetNode<AssetsConfigNode>() : std::make_shared<AssetsConfigNode>();
  defaultVariants_.clear();
  // Must follow the assignment of configNode_, which the clean-up reads without testing it.
  CleanCache();
  if (auto host = Core::FrameHost<FrameHostService>()) {
    frameSubscription_ = host->Updated.Subscribe([this](float) { Frame(); });
  }
  return true;
}

void AssetsService::OnDeinitialize() {
  defaultVariants_.clear();
  // Zero stands for no subscription. The callback captures this service by raw pointer, so it must
  // be unsubscribed before the service goes away.
  if (frameSubscription_ != 0) {
    if (auto host = Core::FrameHost<FrameHostService>())
      host->Updated.Unsubscribe(frameSubscription_);
    frameSubscription_ = 0;
  }
  // Every running download of a configured variant stops; the requests end with 499.
  auto downloads = downloads_;
  // The loop walks a copy, so ending a request may change downloads_ without disturbing the
  // iteration, and the copy keeps each request alive meanwhile.
  for (auto& [key, request] : downloads) {
    if (request && request->State() == AssetRequestState::Downloading) request->CancelDownload();
  }
  // The pending loads are taken out of the member before they are finished, so code that runs as
  // they end finds an empty list there.
  auto loads = std::move(bundleLoads_);
  bundleLoads_.clear();
  for (auto& pending : loads) FinishBundleLoad(pending.request, *pending.load, true);
  // Dropped last, because FindResource and GetVariant hand out pointers into this node.
  configNode_.reset();
}

void AssetsService::CleanCache() {
  const std::string bundles = BundlesRoot();
  if (!bundles.empty()) {
    // Holds the absolute base path of each configured variant. A resource "ui" with variants "hd"
    // and "sd" keeps "ui/hd" and "ui/sd" below the bundles folder; one without variants keeps just
    // its default variant's path.
    std::set<std::string> keep;
    for (const AssetsResource& resource : configNode_->resources) {
      for (const AssetsResourceVariant* variant : resource.GetVariants()) {
        // An identifier that would leave the cache names nothing to keep.
        if (!IsSafePart(resource.identifier) ||
            (!variant->identifier.empty() && !IsSafePart(variant->identifier))) {
          continue;
        }
        // Must build the same path as GetVariantCachePath, or entries that are still configured
        // would be missing from the keep set. That method raises an error for a bad identifier;
        // here one bad entry must not stop the clean-up of the others.
        std::string path = std::string(AssetCache::kBundlesDirectory) + "/" + resource.identifier;
        if (!variant->identifier.empty()) path += "/" + variant->identifier;
        if (std::string absolute = Absolute(path); !absolute.empty()) keep.insert(absolute);
      }
    }
    AssetCache::PruneUndefined(*files_, bundles, keep);
  }
  const std::string temporary = TemporaryRoot();
  // An empty root means the folder could not be resolved, and then nothing is pruned.
  if (!temporary.empty()) {
    AssetCache::PruneUnused(*files_, temporary,
                            clock_ ? clock_() : std::chrono::system_clock::now(),
                            configNode_->temporaryResourcesRetentionTimeSpan());
  }
}

void AssetsService::AddDefaultVariant(const std::string& identifier) {
  // Repeated names are ignored. The order of adding has no effect on the choice, because
  // GetVariant goes by the order in the configuration.
  if (std::find(defaultVariants_.begin(), defaultVariants_.end(), identifier) ==
      defaultVariants_.end()) {
    defaultVariants_.push_back(identifier);
  }
}

// ---- Look-ups ---------------------------------------------------------------------------

const AssetsResource* AssetsService::FindResource(const std::string& name) const {
  if (configNode_) {
    for (const AssetsResource& resource : configNode_->resources) {
      // The match is exact and the first one wins. The pointer leads into the configuration node,
      // so it must not outlive that node or a change to its resource list.
      if (resource.identifier == name) return &resource;
    }
  }
  Exceptions::Throw(
      ArgumentException("Could not find resource named \"" + name + "\" in Assets config."));
  // Should Throw return, the null tells callers to give up; the other look-ups end the same way.
  return nullptr;
}

const AssetsResourceVariant* AssetsService::GetVariant(const AssetsResource& resource) const {
  if (!resource.HasVariants()) return &resource.defaultVariant;
  // The resource's own order decides: with variants "sd", "hd" and both names among the defaults,
  // "sd" is chosen even if "hd" was added first.
  for (const AssetsResourceVariant& variant : resource.variants) {
    if (std::find(defaultVariants_.begin(), defaultVariants_.end(), variant.identifier) !=
        defaultVariants_.end()) {
      return &variant;
    }
  }
  Exceptions::Throw(ArgumentException(
      "Resource with identifier \"" + resource.identifier +
      "\" contains at least one variant. None from default variants were found. Use GetVariant "
      "with variantName instead."));
  return nullptr;
}

const AssetsResourceVariant* AssetsService::GetVariant(const AssetsResource& resource,
                                                       const std::string& variantName) const {
  // Only the listed variants are searched, so naming a variant of a resource that has none is an
  // error, even if the name equals that of its default variant.
  for (const AssetsResourceVariant& variant : resource.variants) {
    if (variant.identifier == variantName) return &variant;
  }
  Exceptions::Throw(ArgumentException("Variant with identifier \"" + variantName +
                                      "\" does not exist in \"" + resource.identifier +
                                      "\" resource."));
  return nullptr;
}

std::optional<std::string> AssetsService::CombineUri(const std::string& base,
                                                     const std::string& relative) {
  if (base.empty()) {
    Exceptions::Throw(ArgumentException("Server url cannot be empty."));
    return std::nullopt;
  }
  // Leaves exactly one slash at the joint: "host/a//" and "/b" give "host/a/b". An empty relative
  // part gives "host/a/".
  std::string_view left = base;
  while (!left.empty() && left.back() == '/') left.remove_suffix(1);
  std::string_view right = relative;
  while (!right.empty() && right.front() == '/') right.remove_prefix(1);
  return std::string(left) + "/" + std::string(right);
}

std::optional<std::string> AssetsService::GetVariantCachePath(
    const AssetsResource& resource, const AssetsResourceVariant& variant) const {
  if (!IsSafePart(resource.identifier) ||
      (!variant.identifier.empty() && !IsSafePart(variant.identifier))) {
    Exceptions::Throw(ArgumentException("Resource identifier \"" + resource.identifier +
                                        "\" or variant identifier \"" + variant.identifier +
                                        "\" is not a relative path inside the assets cache."));
    return std::nullopt;
  }
  // Resource "ui" with variant "hd" gives "ui/hd" below the bundles folder, and an unnamed variant
  // gives just "ui". The path carries no extension; the meta beside it supplies that.
  std::string path = std::string(AssetCache::kBundlesDirectory) + "/" + resource.identifier;
  if (!variant.identifier.empty()) path += "/" + variant.identifier;
  return path;
}

std::optional<std::string> AssetsService::GetFilePathInCache(const std::string& path) {
  // Leading separators are dropped by design; what remains must stay inside.
  const std::string stripped = StripLeadingSeparators(path);
  // A path made of separators alone is empty by now and is refused as well.
  if (!IsSafePart(stripped)) {
    Exceptions::Throw(
        ArgumentException("Path \"" + path + "\" is not a relative path inside the assets cache."));
    return std::nullopt;
  }
  return std::string(AssetCache::kBundlesDirectory) + "/" + stripped;
}

std::string AssetsService::GetTemporaryResourcePath(const std::string& url) {
  return std::string(AssetCache::kTemporaryDirectory) + "/" + TemporaryResourceName(url);
}

std::optional<AssetsService::Located> AssetsService::Locate(const std::string& resource,
                                                            const Variant& variant) const {
  const AssetsResource* found = FindResource(resource);
  if (!found) return std::nullopt;
  // A given name has to match exactly; without one the registered default variants decide.
  const AssetsResourceVariant* chosen = variant ? GetVariant(*found, *variant) : GetVariant(*found);
  if (!chosen) return std::nullopt;
  std::optional<std::string> path = GetVariantCachePath(*found, *chosen);
  if (!path) return std::nullopt;
  // The server path also names the former cache location; leading separators are dropped
  // there by design, so only what follows them must stay inside.
  const std::string serverPath = StripLeadingSeparators(chosen->serverRelativePath);
  // An empty server path is allowed here and merely means that no former location exists.
  if (!serverPath.empty() && !FileUtility::IsSafeRelativePath(serverPath)) {
    Exceptions::Throw(ArgumentException("Server relative path \"" + chosen->serverRelativePath +
                                        "\" is not a relative path inside the assets cache."));
    return std::nullopt;
  }
  if (!chosen->streamingAssetsPath.empty() &&
      !FileUtility::IsSafeRelativePath(chosen->streamingAssetsPath)) {
    Exceptions::Throw(ArgumentException("Streaming assets path \"" + chosen->streamingAssetsPath +
                                        "\" is not a relative path inside the streaming assets."));
    return std::nullopt;
  }
  // Filled only after all checks have passed, so holders can use the paths without repeating them.
  // The resource and variant pointers lead into the configuration node and are valid only as long
  // as it is.
  Located located;
  located.resource = found;
  located.variant = chosen;
  located.cachePath = std::move(*path);
  located.variantText = VariantText(*chosen);
  located.key = {found->identifier, chosen->identifier};
  return located;
}

std::string AssetsService::Absolute(const std::string& relative) const {
  // Temporary names are one segment made here; their directory is resolved (links checked)
  // once per base directory, which keeps the up-to-date test of a served creative cheap.
  const std::string_view temporary = AssetCache::kTemporaryDirectory;
  // Accepts only the temporary folder plus one name. If the folder were "tmp", "tmp/ab" would take
  // this short way, while "tmp", "tmp/" and "tmp/a/b" would go through the full resolution below.
  if (relative.size() > temporary.size() + 1 && relative.starts_with(temporary) &&
      relative[temporary.size()] == '/' &&
      relative.find('/', temporary.size() + 1) == std::string::npos &&
      FileUtility::IsSafeRelativePath(relative)) {
    const std::string base = FileUtility::GetBaseDirectory(TargetDirectory::PersistentDataPath);
    // The resolved folder is kept until the base directory changes, so repeated look-ups skip the
    // resolution.
    if (base != resolvedFor_) {
      resolvedTemporaryRoot_ =
          FileUtility::GetGlobalPathToFile(temporary, TargetDirectory::PersistentDataPath);
      resolvedFor_ = base;
    }
    if (resolvedTemporaryRoot_.empty()) return {};
    // The remainder starts with its slash, so folder and name join without another separator.
    return resolvedTemporaryRoot_ + relative.substr(temporary.size());
  }
  // An empty result means the path was not resolved; callers must test for it before appending a
  // suffix, or they would end up with a bare ".meta".
  return FileUtility::GetGlobalPathToFile(relative, TargetDirectory::PersistentDataPath);
}

std::string AssetsService::BundlesRoot() const { return Absolute(AssetCache::kBundlesDirectory); }
std::string AssetsService::TemporaryRoot() const {
  return Absolute(AssetCache::kTemporaryDirectory);
}

std::string AssetsService::ServerUrl(const AssetsResourceVariant& variant) const {
  // A variant with its own server overrides the common one; an empty result is left for CombineUri
  // to reject.
  if (!variant.customServerConfig.url.empty()) return variant.customServerConfig.url;
  return configNode_ ? configNode_->serverConfig.url : std::string();
}

// ---- Cache tests ------------------------------------------------------------------------

std::optional<AssetMetadata> AssetsService::CachedMeta(const std::string& relative) {
  // An entry counts as cached only if its path resolves, its meta parses and the data file that
  // the meta names exists. A meta left behind without its data is therefore a miss.
  const std::string base = Absolute(relative);
  if (base.empty()) return std::nullopt;
  const std::optional<std::string> text = files_->ReadFile(base + std::string(kMeta));
  if (!text) return std::nullopt;
  std::optional<AssetMetadata> meta = AssetMetadata::Parse(*text);
  if (!meta || !files_->FileExists(base + meta->fileExtension)) return std::nullopt;
  return meta;
}

bool AssetsService::ContainsFile(const std::string& path) { return CachedMeta(path).has_value(); }

bool AssetsService::IsCachedVersionUpToDate(const std::string& path,
                                            std::uint32_t requiredVersion) {
  const std::optional<AssetMetadata> meta = CachedMeta(path);
  if (!meta) return false;
  // A newer copy than required is still accepted, with a warning. For required version 3, a cached
  // 2 is outdated, 3 is current, and 5 is current but logged.
  if (requiredVersion < meta->fileVersion) {
    Log::WarningFormat(
        "Cached resource '{0}' version is higher than required. It can cause unexpected error in "
        "future updates.",
        path);
  }
  return meta->fileVersion >= requiredVersion;
}

bool AssetsService::IsStreamingCopyUpToDate(const AssetsResourceVariant& variant) const {
  if (variant.streamingAssetsPath.empty()) return false;
  if (!FileUtility::IsSafeRelativePath(variant.streamingAssetsPath)) {
    Exceptions::Throw(ArgumentException("Streaming assets path \"" + variant.streamingAssetsPath +
                                        "\" is not a relative path inside the streaming assets."));
    return false;
  }
  // The shipped copy counts only if its declared version is high enough and the file is really
  // there; the version comes from the configuration, not from the file.
  return variant.versionInStreamingAssets >= variant.requiredVersion &&
         FileUtility::FileExists(variant.streamingAssetsPath, TargetDirectory::StreamingAssets);
}

AssetsService::TemporaryState AssetsService::CheckTemporary(const std::string& url,
                                                            std::uint32_t version,
                                                            std::string* dataFile) {
  const std::string relative = GetTemporaryResourcePath(url);
  const std::optional<AssetMetadata> meta = CachedMeta(relative);
  if (!meta) return TemporaryState::Missing;
  // Set for outdated entries too, so the caller can still reach the old file; for a missing entry
  // the output is left untouched.
  if (dataFile) *dataFile = Absolute(relative) + meta->fileExtension;
  if (meta->fileVersion < version) return TemporaryState::Outdated;
  if (meta->fileVersion > version) {
    Log::WarningFormat(
        "Cached resource for URL '{0}' version is higher than required. It can cause unexpected "
        "error in future updates.",
        url);
  }
  return TemporaryState::UpToDate;
}

bool AssetsService::IsResourceUpToDate(const std::string& resource, const Variant& variant) {
  const std::optional<Located> located = Locate(resource, variant);
  if (!located) return false;
  // The shipped copy is tested first; if it is current, the cache is not read and no version
  // warning is logged.
  return IsStreamingCopyUpToDate(*located->variant) ||
         IsCachedVersionUpToDate(located->cachePath, located->variant->requiredVersion);
}

bool AssetsService::IsTemporaryResourceUpToDate(const std::string& url,
                                                std::uint32_t resourceVersion) {
  return CheckTemporary(url, resourceVersion) == TemporaryState::UpToDate;
}

std::optional<std::string> AssetsService::GetCachedTemporaryResourcePath(const std::string& url) {
  const std::string base = Absolute(GetTemporaryResourcePath(url));
  if (base.empty()) return std::nullopt;
  const std::optional<std::string> text = files_->ReadFile(base + std::string(kMeta));
  if (!text) return std::nullopt;
  const std::optional<AssetMetadata> meta = AssetMetadata::Parse(*text);
  if (!meta) return std::nullopt;
  const std::string data = base + meta->fileExtension;
  // The caller is about to use the file: it counts as accessed.
  if (files_->FileExists(data)) Touch(data);
  // The path is returned even when the data file is missing, since only the meta had to be
  // readable; unlike with CachedMeta, a result does not prove that the file exists.
  return data;
}

std::string AssetsService::GetCachedResourcePath(const std::string& resource,
                                                 const Variant& variant) {
  const std::optional<Located> located = Locate(resource, variant);
  if (!located) return {};
  const std::string base = Absolute(located->cachePath);
  if (base.empty()) return {};
  if (auto text = files_->ReadFile(base + std::string(kMeta))) {
    if (auto meta = AssetMetadata::Parse(*text)) return base + meta->fileExtension;
  }
  // Without a usable meta the extension is unknown, so the plain base path is returned. An empty
  // string is reserved for a resource that could not be located or resolved.
  return base;
}

void AssetsService::Touch(const std::string& absoluteDataFile) {
  // Mounts without access times (noatime) would let a file in daily use expire.
  files_->SetAccessTime(absoluteDataFile, clock_ ? clock_() : std::chrono::system_clock::now());
  // Stores the data path with its extension, whereas AdmitTemporary stores the base path; the
  // eviction test has to look for both.
  inUse_.insert(absoluteDataFile);
}

std::uint64_t AssetsService::TemporaryBudgetBytes() const {
  const int megabytes = configNode_ ? configNode_->temporaryResourcesBudgetMegabytes : 256;
  // A shift by 20 turns MiB into bytes: 256 becomes 268435456. A negative setting is raised to 0
  // first, as the unsigned conversion would otherwise make it enormous; a budget of 0 refuses any
  // file that has at least one byte.
  return static_cast<std::uint64_t>(std::max(megabytes, 0)) << 20;
}

// Decides whether a new temporary file fits the budget and evicts older ones if needed. With a
// budget of 100, 30 bytes in use, idle files of 20 (older) and 40, and a new file of 25, the 20 is
// deleted because 90 + 25 exceeds 100; then 70 + 25 = 95 fits and the 40 stays.
bool AssetsService::AdmitTemporary(const std::string& url, const std::string& base,
                                   std::uint64_t bytes) const {
  const std::uint64_t budget = TemporaryBudgetBytes();
  const std::string root = TemporaryRoot();
  struct Held {
    std::string base;
    std::uint64_t bytes = 0;
    IAssetFileOperations::TimePoint accessed;
  };
  std::vector<Held> evictable;
  std::uint64_t total = 0;
  for (const AssetCacheEntry& entry : AssetCache::List(*files_, root).entries) {
    // The entry with the same base is the one the new file replaces, so its bytes are not counted
    // against it.
    if (entry.base == base || !entry.dataFileExists) continue;
    const std::uint64_t size = files_->FileSize(entry.dataFile);
    total += size;
    // Files in use still count towards the total but are not offered for deletion.
    if (!inUse_.contains(entry.base) && !inUse_.contains(entry.dataFile)) {
      evictable.push_back({entry.base, size, files_->AccessTime(entry.dataFile).value_or(
                                                     IAssetFileOperations::TimePoint{})});
    }
  }
  // Oldest access first. A file whose access time cannot be read was given the epoch, so it sorts
  // ahead of files with present-day times.
  std::sort(evictable.begin(), evictable.end(),
            [](const Held& a, const Held& b) { return a.accessed < b.accessed; });
  std::uint64_t room = 0;
  for (const Held& held : evictable) room += held.bytes;
  // The total minus room is what files in use occupy and no eviction can free. Deciding this
  // before the loop means a refused file costs no other file its place. Testing bytes alone first
  // also keeps a huge size from wrapping the sum.
  if (bytes > budget || total - room + bytes > budget) {
    Log::ErrorFormat(
        "Refusing to cache \"{0}\": its {1} bytes do not fit the cache budget of {2} bytes "
        "beside the {3} bytes of files in use.",
        url, bytes, budget, total - room);
    return false;
  }
  for (const Held& held : evictable) {
    // Stops as soon as the new file fits, so more recently used files survive where possible.
    if (total + bytes <= budget) break;
    AssetCache::DeleteEntry(*files_, held.base);
    total -= held.bytes;
    Log::InfoFormat("Removed least recently used temporary file from the cache: {0}", held.base);
  }
  // Marks the new entry at once, so a later admission does not evict it while it is still being
  // stored.
  inUse_.insert(base);
  return true;
}

// ---- State and deletion -----------------------------------------------------------------

bool AssetsService::IsDownloadingResource(const std::string& resource, const Variant& variant) {
  const std::optional<Located> located = Locate(resource, variant);
  // The key pairs the resource's and the variant's identifiers, so two variants of one resource
  // can download independently. A name that cannot be located also counts as not downloading.
  return located && downloads_.contains(located->key);
}

std::shared_ptr<AssetRequest> AssetsService::GetCurrentDownloadRequest(const std::string& resource,
                                                                       const Variant& variant) {
  const std::optional<Located> located = Locate(resource, variant);
  if (!located) return nullptr;
  auto it = downloads_.find(located->key);
  return it == downloads_.end() ? nullptr : it->second;
}

void AssetsService::CancelDownload(const std::string& resource, const Variant& variant) {
  const std::optional<Located> located = Locate(resource, variant);
  if (!located) return;
  auto it = downloads_.find(located->key);
  if (it == downloads_.end() || !it->second) {
    if (variant) {
      Log::WarningFormat(
          "There is no asset download request being active for the resource: {0} with variant "
          "{1}.",
          resource, *variant);
    } else {
      Log::WarningFormat("There is no asset download request being active for the resource: {0}.",
                         resource);
    }
    return;
  }
  // A copy of the pointer keeps the request alive even if cancelling removes its entry from the
  // map.
  std::shared_ptr<AssetRequest> request = it->second;
  // Only a running transfer can be stopped; a request in any other state, such as loading, is left
  // to carry on without a message.
  if (request->State() == AssetRequestState::Downloading) request->CancelDownload();
}

void AssetsService::DeleteCached(const std::string& relative) {
  const std::string base = Absolute(relative);
  if (base.empty()) return;
  AssetCache::DeleteEntry(*files_, base);
  // The folder prefix selects the root at which the removal of empty folders stops, so neither
  // cache root is deleted itself.
  const bool temporary = relative.starts_with(AssetCache::kTemporaryDirectory);
  files_->RemoveEmptyParents(base, temporary ? TemporaryRoot() : BundlesRoot());
}

void AssetsService::DeleteCachedResource(const std::string& resource, const Variant& variant) {
  if (const std::optional<Located> located = Locate(resource, variant)) {
    DeleteCached(located->cachePath);
  }
}

void AssetsService::DeleteTemporaryResource(const std::string& url) {
  DeleteCached(GetTemporaryResourcePath(url));
}

// Adopts a file cached under its server path, the former layout, so that it need not be downloaded
// again. It returns true only after a completed move; having nothing to move, an outdated old copy
// and a failed step all give false.
bool AssetsService::MoveFromLegacyLocation(const Located& located) {
  const AssetsResourceVariant& variant = *located.variant;
  if (variant.serverRelativePath.empty()) return false;
  const std::optional<std::string> legacy = GetFilePathInCache(variant.serverRelativePath);
  // When both layouts lead to the same path there is nothing to move, and the deletion below would
  // destroy the very file in question.
  if (!legacy || *legacy == located.cachePath) return false;
  if (!IsCachedVersionUpToDate(*legacy, variant.requiredVersion)) return false;
  Log::InfoFormat("Moving resource \"{0}\"{1} to the new path...", located.resource->identifier,
                  located.variantText);
  const std::string from = Absolute(*legacy);
  const std::string to = Absolute(located.cachePath);
  const std::optional<AssetMetadata> meta = CachedMeta(*legacy);
  if (from.empty() || to.empty() || !meta) return false;
  // Clears the destination first, as an entry there may carry a different extension that the
  // renames would not overwrite.
  DeleteCached(located.cachePath);
  int error = 0;
  // Data first, meta last: a crash in between leaves no meta beside other data.
  const std::string text = meta->ToJson();
  // Each step runs only if the one before it succeeded. The write also comes first because it
  // creates the destination's folders, which the data rename needs and Rename does not create.
  if (!files_->WriteFileDurably(to + AssetFileDownloadRequest::kMetaTemporarySuffix, text, error) ||
      !files_->Rename(from + meta->fileExtension, to + meta->fileExtension) ||
      !files_->Rename(to + AssetFileDownloadRequest::kMetaTemporarySuffix,
                      to + std::string(kMeta))) {
    Log::ErrorFormat("Could not move resource \"{0}\"{1} to the new path.",
                     located.resource->identifier, located.variantText);
    AssetCache::DeleteEntry(*files_, to);
    return false;
  }
  // The data has already left the old place, so only its meta remains to be removed there. A crash
  // before this line leaves a meta without data, which CachedMeta treats as a miss.
  files_->Remove(from + std::string(kMeta));
  files_->RemoveEmptyParents(from, BundlesRoot());
  return true;
}

}  // namespace Talvane::Assets
