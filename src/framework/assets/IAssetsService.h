#pragma once
// The assets service as its callers see it (the facade's Assets slot): configured
// resources by name and variant, and temporary resources by address, downloaded into the
// on-disk cache and loaded as textures or bundles. Main thread only; every answer that
// needs a transfer comes back later through the callbacks or the returned request.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "framework/assets/AssetRequest.h"
#include "framework/assets/IAssetFileDownloadRequest.h"
#include "framework/core/CoreService.h"

namespace Talvane::Assets {

class IAssetsService : public virtual ICoreServiceBase {
 public:
  using ProgressCallback = std::function<void(float)>;
  using DownloadCallback = std::function<void(std::shared_ptr<IAssetFileDownloadRequest>)>;
  using TextureCallback = std::function<void(TextureRequest&)>;
  using BundleCallback = std::function<void(BundleRequest&)>;
  // None: the resource's default variant (or the first of the default variants it has).
  using Variant = std::optional<std::string>;

  // Variants preferred when a resource has variants and none is named.
  virtual void AddDefaultVariant(const std::string& identifier) = 0;
  virtual const std::vector<std::string>& GetDefaultVariants() const = 0;

  virtual bool IsDownloadingResource(const std::string& resource, const Variant& variant = {}) = 0;
  virtual std::shared_ptr<AssetRequest> GetCurrentDownloadRequest(const std::string& resource,
                                                                  const Variant& variant = {}) = 0;
  virtual void CancelDownload(const std::string& resource, const Variant& variant = {}) = 0;
  virtual bool IsResourceUpToDate(const std::string& resource, const Variant& variant = {}) = 0;
  virtual void DeleteCachedResource(const std::string& resource, const Variant& variant = {}) = 0;
  // The absolute path of the variant's data file in the cache (its cache path, plus the
  // extension its meta records).
  virtual std::string GetCachedResourcePath(const std::string& resource,
                                            const Variant& variant = {}) = 0;

  // Downloads without loading.
  virtual void DownloadResource(const std::string& resource, const Variant& variant,
                                ProgressCallback progressChangedTo, DownloadCallback succeeded,
                                DownloadCallback failed) = 0;
  void DownloadResource(const std::string& resource, ProgressCallback progressChangedTo = {},
                        DownloadCallback succeeded = {}, DownloadCallback failed = {}) {
    DownloadResource(resource, std::nullopt, std::move(progressChangedTo), std::move(succeeded),
                     std::move(failed));
  }

  // Temporary files, cached under a name made from the address.
  virtual void DownloadTemporaryResource(const std::string& url, std::uint32_t resourceVersion,
                                         ProgressCallback progressChangedTo,
                                         DownloadCallback succeeded, DownloadCallback failed) = 0;
  virtual bool IsTemporaryResourceUpToDate(const std::string& url,
                                           std::uint32_t resourceVersion) = 0;
  virtual void DeleteTemporaryResource(const std::string& url) = 0;
  // The absolute path of the cached data file; none when no meta exists.
  virtual std::optional<std::string> GetCachedTemporaryResourcePath(const std::string& url) = 0;

  // Loading: the request is answered at once and reports through its events.
  virtual std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource,
                                                      const Variant& variant,
                                                      TextureCallback ended = {},
                                                      TextureCallback progressUpdated = {}) = 0;
  std::shared_ptr<TextureRequest> LoadTexture(const std::string& resource,
                                              TextureCallback ended = {},
                                              TextureCallback progressUpdated = {}) {
    return LoadTexture(resource, std::nullopt, std::move(ended), std::move(progressUpdated));
  }
  virtual std::shared_ptr<TextureRequest> LoadTemporaryTexture(
      const std::string& url, std::uint32_t version, TextureCallback ended = {},
      TextureCallback progressUpdated = {}) = 0;
  virtual std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource,
                                                    const Variant& variant,
                                                    BundleCallback ended = {},
                                                    BundleCallback progressUpdated = {}) = 0;
  std::shared_ptr<BundleRequest> LoadBundle(const std::string& resource, BundleCallback ended = {},
                                            BundleCallback progressUpdated = {}) {
    return LoadBundle(resource, std::nullopt, std::move(ended), std::move(progressUpdated));
  }
  virtual std::shared_ptr<BundleRequest> LoadTemporaryBundle(
      const std::string& url, std::uint32_t version, BundleCallback ended = {},
      BundleCallback progressUpdated = {}) = 0;

  // Former names.
  bool IsBundleUpToDate(const std::string& resource, const Variant& variant = {}) {
    return IsResourceUpToDate(resource, variant);
  }
  void DeleteCachedBundle(const std::string& resource, const Variant& variant = {}) {
    DeleteCachedResource(resource, variant);
  }
  void DownloadBundle(const std::string& resource, const Variant& variant = {},
                      ProgressCallback progressChangedTo = {}, DownloadCallback succeeded = {},
                      DownloadCallback failed = {}) {
    DownloadResource(resource, variant, std::move(progressChangedTo), std::move(succeeded),
                     std::move(failed));
  }
};

}  // namespace Talvane::Assets
