#pragma once
// AssetsService: downloads remote files into a versioned cache under the persistent data
// directory ("AssetBundles" for configured resources, "Temp" for temporary ones), prunes it
// at start, and loads files as textures or bundles. Everything the "CoreAssets" node names
// can arrive by remote patch, so identifiers and paths are checked before any path is
// built: an absolute path or a ".." part is an invalid-argument failure, reported through
// the exception policy. Main thread only.
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/assets/AssetFileOperations.h"
#include "framework/assets/AssetMetadata.h"
#include "framework/assets/AssetsConfigNode.h"
#include "framework/assets/IAssetsService.h"

namespace Talvane {
class Config;
}

namespace Talvane::Assets {

class AssetBundleLoad;

class AssetsService : public IAssetsService, public CoreService {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  AssetsService();
  ~AssetsService() override;

  // Settings for tools and tests; set them before the service starts.
  void UseConfig(std::shared_ptr<Config> config) { config_ = std::move(config); }
  void SetFileOperations(std::shared_ptr<IAssetFileOperations> files);
  void SetClock(Clock clock) { clock_ = std::move(clock); }

  // Steps the bundles being loaded; the frame host calls it once a frame.
  void Frame();

  using IAssetsService::DownloadResource;
  using IAssetsService::LoadBundle;
  using IAssetsService::LoadTexture;

  void AddDefaultVariant(const std::string& identifier) override;
  const std::vector<std::string>& GetDefaultVariants() const override { return defaultVariants_; }

  bool IsDownloadingResource(const std::string& resource, const Variant& variant = {}) override;
  std::shared_ptr<AssetRequest> GetCurrentDownloadRequest(const std::string& resource,
                                                          const Variant& variant = {}) override;
  void CancelDownload(const std::string& resource, const Variant& variant = {}) override;
  bool IsResourceUpToDate(const std::string& resource, const Variant& variant = {}) override;
  void DeleteCachedResource(const std::string& resource, const Variant& variant = {}) override;
  std::string GetCachedResourcePath(const std::string& resource,
                                    const Variant& variant = {}) override;

  void DownloadResource(const std::string& resource, const Variant& variant,
                        ProgressCallback progressChangedTo, DownloadCallback succeeded,
                        DownloadCallback failed) override;

  void DownloadTemporaryResource(const std::string& url, std::uint32_t resourceVersion,
                                 ProgressCallback progressChangedTo, DownloadCallback succeeded,
                                 DownloadCallback failed) override;
  bool IsTemporaryResourceUpToDate(const std::string& url, std::uint32_t resourceVersion) override;
  void DeleteTemporaryResource(const std::string& url) override;
  std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) override;

  std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource, const Variant& variant,
                                              TextureCallback ended = {},
                                              TextureCallback progressUpdated = {}) override;
  std::shared_ptr<TextureRequest> LoadTemporaryTexture(
      const std::string& url, std::uint32_t version, TextureCallback ended = {},
      TextureCallback progressUpdated = {}) override;
  std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource, const Variant& variant,
                                            BundleCallback ended = {},
                                            BundleCallback progressUpdated = {}) override;
  std::shared_ptr<BundleRequest> LoadTemporaryBundle(const std::string& url, std::uint32_t version,
                                                     BundleCallback ended = {},
                                                     BundleCallback progressUpdated = {}) override;

  // Look-ups, reported through the exception policy when they fail (null afterwards).
  const AssetsResource* FindResource(const std::string& name) const;
  const AssetsResourceVariant* GetVariant(const AssetsResource& resource) const;
  const AssetsResourceVariant* GetVariant(const AssetsResource& resource,
                                          const std::string& variantName) const;
  // base without trailing "/" + "/" + relative without leading "/"; an empty base fails.
  static std::optional<std::string> CombineUri(const std::string& base,
                                               const std::string& relative);

  // Cache paths relative to the persistent data directory; none (after the failure) for an
  // identifier or path that would leave the cache.
  std::optional<std::string> GetVariantCachePath(const AssetsResource& resource,
                                                 const AssetsResourceVariant& variant) const;
  static std::optional<std::string> GetFilePathInCache(const std::string& path);
  static std::string GetTemporaryResourcePath(const std::string& url);

  // Cache tests on a path relative to the persistent data directory (without extension).
  bool ContainsFile(const std::string& path);
  bool IsCachedVersionUpToDate(const std::string& path, std::uint32_t requiredVersion);

  const std::shared_ptr<AssetsConfigNode>& configNode() const { return configNode_; }

 protected:
  bool OnInitialize() override;
  void OnDeinitialize() override;

 private:
  struct Located {
    const AssetsResource* resource = nullptr;
    const AssetsResourceVariant* variant = nullptr;
    std::string cachePath;    // relative
    std::string variantText;  // "" or " variant \"id\"" for the log lines
    std::pair<std::string, std::string> key;
  };
  enum class TemporaryState { Missing, Outdated, UpToDate };

  std::optional<Located> Locate(const std::string& resource, const Variant& variant) const;
  std::string Absolute(const std::string& relative) const;
  std::string BundlesRoot() const;
  std::string TemporaryRoot() const;
  // The readable meta of a cached download whose data file exists.
  std::optional<AssetMetadata> CachedMeta(const std::string& relative);
  TemporaryState CheckTemporary(const std::string& url, std::uint32_t version,
                                std::string* dataFile = nullptr);
  bool IsStreamingCopyUpToDate(const AssetsResourceVariant& variant) const;
  // Moves a file at the former location to the variant's cache path; false when none is there.
  bool MoveFromLegacyLocation(const Located& located);
  std::string ServerUrl(const AssetsResourceVariant& variant) const;
  void DeleteCached(const std::string& relative);
  void Touch(const std::string& absoluteDataFile);
  std::uint64_t TemporaryBudgetBytes() const;
  // Whether a new temporary file of `bytes` at `base` fits the budget, after evicting the
  // least recently used temporary files not in use; it is in use from then on.
  bool AdmitTemporary(const std::string& url, const std::string& base, std::uint64_t bytes) const;
  void CleanCache();

  std::shared_ptr<AssetFileDownloadRequest> MakeTransfer(const std::string& url,
                                                         const std::string& relativePath,
                                                         const std::string& root,
                                                         std::uint32_t version) const;
  void LoadResource(const std::shared_ptr<AssetRequest>& request, const std::string& resource,
                    const Variant& variant);
  void LoadTemporary(const std::shared_ptr<AssetRequest>& request, const std::string& url,
                     std::uint32_t version);
  // Downloads for `request` and then loads the file; `key` marks a configured variant.
  void DownloadThenLoad(const std::shared_ptr<AssetRequest>& request,
                        std::shared_ptr<AssetFileDownloadRequest> transfer,
                        std::optional<std::pair<std::string, std::string>> key);
  void LoadFromFile(const std::shared_ptr<AssetRequest>& request, const std::string& absolutePath,
                    bool fromCache);
  void FinishBundleLoad(const std::shared_ptr<BundleRequest>& request, AssetBundleLoad& load,
                        bool shuttingDown);

  std::shared_ptr<Config> config_;
  std::shared_ptr<IAssetFileOperations> files_;
  Clock clock_;
  std::shared_ptr<AssetsConfigNode> configNode_;
  std::vector<std::string> defaultVariants_;
  std::string persistentDataPath_;
  // The request downloading each configured variant (resource, variant identifier).
  std::map<std::pair<std::string, std::string>, std::shared_ptr<AssetRequest>> downloads_;
  struct PendingBundle {
    std::shared_ptr<BundleRequest> request;
    std::shared_ptr<AssetBundleLoad> load;
  };
  std::vector<PendingBundle> bundleLoads_;
  int frameSubscription_ = 0;
  // Transfers outlive neither the service's bookkeeping nor its stop: their completions check
  // this token first.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
  // Temporary files served or downloaded during this run (bases and data files, absolute):
  // the cross-promotion queues may point at them, so they are never evicted.
  mutable std::set<std::string> inUse_;
  mutable std::string resolvedFor_;  // the persistent data directory the root below is for
  mutable std::string resolvedTemporaryRoot_;
};

}  // namespace Talvane::Assets
