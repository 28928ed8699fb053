// AssetsService: downloads and loads (textures decoded at once, bundles read over frames).
#include <cerrno>

#include "framework/assets/AssetBundle.h"
#include "framework/assets/AssetCache.h"
#include "framework/assets/AssetTextureDecoder.h"
#include "framework/assets/AssetsService.h"
#include "framework/core/Core.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FileUtility.h"
#include "framework/core/Log.h"
#include "framework/core/TypeName.h"

namespace Talvane::Assets {

using Code = AssetsRequestStatusCode;

namespace {

// Error text for a load refused because downloads_ already holds its variant. LoadResource pairs
// it with Code::AlreadyDownloading, whereas DownloadResource reports the same case by status
// alone.
constexpr const char* kAlreadyDownloading =
    "Another request is already downloading the resource variant. Check if any request is "
    "downloading the variant before starting the download. ";

// Ends a request as failed. The status and error go in before Finish, so a Finished listener can
// already read both. The status is a plain int because codes taken from a transfer pass through
// here as well as Code values.
void FailRequest(AssetRequest& request, int status, std::string error) {
  request.SetStatusCode(status);
  request.SetError(std::move(error));
  request.Finish(false);
}

// Attaches the optional callbacks, skipping empty ones. Callers do this before starting the load,
// because a load served from disk or memory can finish before the Load method returns.
template <class R, class C>
void Listen(R& request, C ended, C progressUpdated) {
  if (ended) request.Finished.Subscribe(std::move(ended));
  if (progressUpdated) request.ProgressUpdated.Subscribe(std::move(progressUpdated));
}

}  // namespace

// Builds a transfer without starting it. The caller picks the cache area through root, and the
// timeout falls back to 60000 while there is no config node.
std::shared_ptr<AssetFileDownloadRequest> AssetsService::MakeTransfer(
    const std::string& url, const std::string& relativePath, const std::string& root,
    std::uint32_t version) const {
  auto transfer = std::make_shared<AssetFileDownloadRequest>(
      url, relativePath, FileUtility::GetBaseDirectory(TargetDirectory::PersistentDataPath), root,
      configNode_ ? configNode_->timeout : 60000, version, files_);
  // Only transfers into the temporary root are subject to the size budget. Configured resources go
  // under BundlesRoot and get no admission check.
  if (!root.empty() && root == TemporaryRoot()) {
    std::weak_ptr<int> alive = lifetime_;
    transfer->SetAdmission(
        [this, alive, url](const std::string& base, std::uint64_t bytes) {
          // The token is tested first, and the short circuit keeps a transfer that outlives the
          // service from calling AdmitTemporary through a dangling this.
          return !alive.expired() && AdmitTemporary(url, base, bytes);
        },
        TemporaryBudgetBytes());
  }
  return transfer;
}

// ---- Downloads without loading ----------------------------------------------------------

void AssetsService::DownloadResource(const std::string& resource, const Variant& variant,
                                     ProgressCallback progressChangedTo, DownloadCallback succeeded,
                                     DownloadCallback failed) {
  const std::string persistent = FileUtility::GetBaseDirectory(TargetDirectory::PersistentDataPath);
  // Answers the caller without a transfer. Progress goes to 1 even on failure, then exactly one of
  // the two callbacks runs if it was given, all before DownloadResource returns. Capturing by
  // reference is fine because the lambda never leaves this call.
  auto answer = [&](bool success, std::string relative, std::string location, int status) {
    if (progressChangedTo) progressChangedTo(1.f);
    auto finished = AssetFileDownloadRequest::Finished(std::move(relative), std::move(location),
                                                       persistent, 0, success, status);
    if (success && succeeded) succeeded(finished);
    if (!success && failed) failed(finished);
  };
  const std::optional<Located> located = Locate(resource, variant);
  if (!located) {
    answer(false, {}, {}, Code::UnknownError);
    return;
  }
  // The legacy location is tried only when the resource is not up to date, and a successful move
  // counts as a hit. Both tests come before the downloads_ check, so a variant already on disk is
  // answered without looking at running downloads.
  if (IsResourceUpToDate(resource, variant) || MoveFromLegacyLocation(*located)) {
    answer(true, located->cachePath, GetCachedResourcePath(resource, variant), Code::Success);
    return;
  }
  if (downloads_.contains(located->key)) {
    answer(false, located->cachePath, {}, Code::AlreadyDownloading);
    return;
  }
  // An empty server base gives no url and ends as BadWebRequest. Otherwise exactly one slash joins
  // the parts: "host/" and "/a/b" become "host/a/b".
  const std::optional<std::string> url =
      CombineUri(ServerUrl(*located->variant), located->variant->serverRelativePath);
  if (!url) {
    answer(false, located->cachePath, {}, Code::BadWebRequest);
    return;
  }
  // Nobody receives this request as a return value. It stands in downloads_ so that a second
  // download or load of the same variant is refused, and it carries the state and progress. It is
  // registered before StartDownload so that the completion finds it whenever it comes.
  auto request = std::make_shared<AssetRequest>();
  request->SetState(AssetRequestState::Downloading);
  downloads_[located->key] = request;
  Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...",
                  located->resource->identifier, located->variantText);
  auto transfer =
      MakeTransfer(*url, located->cachePath, BundlesRoot(), located->variant->requiredVersion);
  request->SetFileDownloadRequest(transfer);
  const auto key = located->key;
  std::weak_ptr<int> alive = lifetime_;
  // Shared ending for success and failure. The order matters: the mark is removed first, then the
  // request ends, then the caller's callback runs, so that callback can start the same variant
  // again without meeting AlreadyDownloading.
  auto end = [this, alive, key, request](const std::shared_ptr<IAssetFileDownloadRequest>& done,
                                         const DownloadCallback& callback) {
    if (!alive.expired()) {
      // The entry is erased only if it still holds this request. If another request has since
      // taken the key, its mark must survive the late completion of this one.
      if (auto it = downloads_.find(key); it != downloads_.end() && it->second == request) {
        downloads_.erase(it);
      }
    }
    // A request that has already ended keeps its result and is not finished twice. The caller's
    // callback below still runs in that case, and also after the service has stopped.
    if (!request->IsDone()) {
      if (!done->IsSuccessful()) {
        request->SetError(done->Error());
        request->SetStatusCode(done->StatusCode());
      }
      request->Finish(done->IsSuccessful());
    }
    if (callback) callback(done);
  };
  transfer->StartDownload(
      [request, progressChangedTo](float value) {
        request->SetProgress(value);
        if (progressChangedTo) progressChangedTo(value);
      },
      [end, succeeded](std::shared_ptr<IAssetFileDownloadRequest> done) { end(done, succeeded); },
      [end, failed](std::shared_ptr<IAssetFileDownloadRequest> done) { end(done, failed); });
}

void AssetsService::DownloadTemporaryResource(const std::string& url, std::uint32_t resourceVersion,
                                              ProgressCallback progressChangedTo,
                                              DownloadCallback succeeded, DownloadCallback failed) {
  // There is no transfer to describe here, so the failure callback receives a null pointer.
  // Callers of this method must test the argument before using it.
  if (url.empty()) {
    Log::ErrorFormat("Invalid url `{0}`.", url);
    if (progressChangedTo) progressChangedTo(1.f);
    if (failed) failed(nullptr);
    return;
  }
  std::string dataFile;
  if (CheckTemporary(url, resourceVersion, &dataFile) == TemporaryState::UpToDate) {
    if (progressChangedTo) progressChangedTo(1.f);
    Touch(dataFile);
    // Rebuilds the relative path with the data file's ending, which GetTemporaryResourcePath does
    // not include. With the base "/d/Temp/k" and the data file "/d/Temp/k.png", the substring is
    // ".png" and the result "Temp/k.png". This relies on dataFile starting with the absolute base.
    const std::string relative = GetTemporaryResourcePath(url) +
                                 dataFile.substr(Absolute(GetTemporaryResourcePath(url)).size());
    if (succeeded) {
      succeeded(AssetFileDownloadRequest::Finished(
          relative, dataFile, FileUtility::GetBaseDirectory(TargetDirectory::PersistentDataPath),
          resourceVersion, true));
    }
    return;
  }
  Log::InfoFormat("Downloading resource \"{0}\" from remote server...", url);
  auto transfer =
      MakeTransfer(url, GetTemporaryResourcePath(url), TemporaryRoot(), resourceVersion);
  // Temporary downloads put no mark in downloads_, whose keys are configured variants, so the
  // callbacks go straight to the transfer with no bookkeeping around them.
  transfer->StartDownload(std::move(progressChangedTo), std::move(succeeded), std::move(failed));
}

// ---- Loading ----------------------------------------------------------------------------

std::shared_ptr<TextureRequest> AssetsService::LoadTexture(const std::string& resource,
                                                           const Variant& variant,
                                                           TextureCallback ended,
                                                           TextureCallback progressUpdated) {
  // The concrete request type chosen here decides how the file is read later: LoadFromFile tests
  // the dynamic type, and a TextureRequest leads to decoding.
  auto request = std::make_shared<TextureRequest>();
  Listen(*request, std::move(ended), std::move(progressUpdated));
  LoadResource(request, resource, variant);
  return request;
}

std::shared_ptr<TextureRequest> AssetsService::LoadTemporaryTexture(
    const std::string& url, std::uint32_t version, TextureCallback ended,
    TextureCallback progressUpdated) {
  auto request = std::make_shared<TextureRequest>();
  Listen(*request, std::move(ended), std::move(progressUpdated));
  LoadTemporary(request, url, version);
  return request;
}

std::shared_ptr<BundleRequest> AssetsService::LoadBundle(const std::string& resource,
                                                         const Variant& variant,
                                                         BundleCallback ended,
                                                         BundleCallback progressUpdated) {
  auto request = std::make_shared<BundleRequest>();
  Listen(*request, std::move(ended), std::move(progressUpdated));
  // An unknown resource or variant is not handled here. It falls through to LoadResource, which
  // locates it again and fails the request.
  const std::optional<Located> located = Locate(resource, variant);
  if (located && !located->variant->resourceName.empty()) {
    // A bundle already in memory is shared instead of being read again, and the request is
    // finished before it is returned. The match is on resourceName alone, so no version is
    // compared on this path.
    if (auto loaded = AssetBundle::FindLoaded(located->variant->resourceName)) {
      Log::InfoFormat("Loading asset bundle \"{0}\" from memory...",
                      located->variant->resourceName);
      request->Bundle = std::move(loaded);
      request->SetStatusCode(Code::Success);
      request->Finish(true);
      return request;
    }
  }
  LoadResource(request, resource, variant);
  return request;
}

std::shared_ptr<BundleRequest> AssetsService::LoadTemporaryBundle(const std::string& url,
                                                                  std::uint32_t version,
                                                                  BundleCallback ended,
                                                                  BundleCallback progressUpdated) {
  auto request = std::make_shared<BundleRequest>();
  Listen(*request, std::move(ended), std::move(progressUpdated));
  LoadTemporary(request, url, version);
  return request;
}

// Tries the sources in a fixed order: the copy in streaming assets, the cache with its legacy
// location, then the server. Each branch either fails the request or hands it on, so it always has
// one path to its end.
void AssetsService::LoadResource(const std::shared_ptr<AssetRequest>& request,
                                 const std::string& resource, const Variant& variant) {
  const std::optional<Located> located = Locate(resource, variant);
  if (!located) {
    FailRequest(*request, Code::UnknownError, "Invalid resource or variant.");
    return;
  }
  const AssetsResourceVariant& chosen = *located->variant;
  const std::string& id = located->resource->identifier;
  if (IsStreamingCopyUpToDate(chosen)) {
    // The newer shipped copy is still used; only a warning is added. For example, a required
    // version of 3 with 5 in streaming assets logs the warning and then loads version 5.
    if (chosen.requiredVersion < chosen.versionInStreamingAssets) {
      Log::WarningFormat(
          "Resource \"{0}\"{1} version in streaming assets is higher than required. It can cause "
          "unexpected error in future updates.",
          id, located->variantText);
    }
    Log::InfoFormat("Loading resource \"{0}\"{1} from streaming assets...", id,
                    located->variantText);
    // The false flag stops Touch from setting an access time on a file that is not part of the
    // cache.
    LoadFromFile(request,
                 FileUtility::GetGlobalPathToFile(chosen.streamingAssetsPath,
                                                  TargetDirectory::StreamingAssets),
                 false);
    return;
  }
  if (MoveFromLegacyLocation(*located) ||
      IsCachedVersionUpToDate(located->cachePath, chosen.requiredVersion)) {
    Log::InfoFormat("Loading resource \"{0}\"{1} from local cache...", id, located->variantText);
    LoadFromFile(request, GetCachedResourcePath(resource, variant), true);
    return;
  }
  // A second load of a variant being downloaded fails at once; it does not wait for or join the
  // running one. Callers who want to follow that one can use GetCurrentDownloadRequest.
  if (downloads_.contains(located->key)) {
    FailRequest(*request, Code::AlreadyDownloading, kAlreadyDownloading);
    return;
  }
  const std::optional<std::string> url = CombineUri(ServerUrl(chosen), chosen.serverRelativePath);
  if (!url) {
    FailRequest(*request, Code::BadWebRequest, "Server url cannot be empty.");
    return;
  }
  Log::InfoFormat("Downloading resource \"{0}\"{1} from remote server...", id,
                  located->variantText);
  DownloadThenLoad(request,
                   MakeTransfer(*url, located->cachePath, BundlesRoot(), chosen.requiredVersion),
                   located->key);
}

// Same choice as LoadResource but for a bare url: an up-to-date cached file is loaded, while a
// missing or outdated one is downloaded first. No streaming copy or legacy location is considered.
void AssetsService::LoadTemporary(const std::shared_ptr<AssetRequest>& request,
                                  const std::string& url, std::uint32_t version) {
  if (url.empty()) {
    Log::ErrorFormat("Invalid url `{0}`.", url);
    FailRequest(*request, Code::BadWebRequest, "Invalid url ``.");
    return;
  }
  std::string dataFile;
  if (CheckTemporary(url, version, &dataFile) == TemporaryState::UpToDate) {
    Log::InfoFormat("Will load resource '{0}' from local cache under path '{1}'.", url, dataFile);
    LoadFromFile(request, dataFile, true);
    return;
  }
  Log::InfoFormat("Will download resource '{0}' from remote server.", url);
  DownloadThenLoad(request,
                   MakeTransfer(url, GetTemporaryResourcePath(url), TemporaryRoot(), version),
                   std::nullopt);
}

// Writing the mark replaces any entry under the key, so the caller must have checked downloads_
// beforehand, as LoadResource does. Temporary loads pass no key and leave the map untouched.
void AssetsService::DownloadThenLoad(const std::shared_ptr<AssetRequest>& request,
                                     std::shared_ptr<AssetFileDownloadRequest> transfer,
                                     std::optional<std::pair<std::string, std::string>> key) {
  if (key) downloads_[*key] = request;
  request->SetState(AssetRequestState::Downloading);
  request->SetFileDownloadRequest(transfer);
  std::weak_ptr<int> alive = lifetime_;
  // Both completions call this before anything else, so the mark goes away even when the request
  // was cancelled, and a listener run by the load or the failure can request the variant again.
  auto clearMark = [this, alive, key, request] {
    if (!key || alive.expired()) return;
    if (auto it = downloads_.find(*key); it != downloads_.end() && it->second == request) {
      downloads_.erase(it);
    }
  };
  // Progress holds the request weakly and drops values that arrive after it has ended. The two
  // completion callbacks own it, which keeps it alive until they are released.
  std::weak_ptr<AssetRequest> weak = request;
  transfer->StartDownload(
      [weak](float value) {
        if (auto live = weak.lock(); live && !live->IsDone()) live->SetProgress(value);
      },
      [this, alive, request, clearMark](std::shared_ptr<IAssetFileDownloadRequest> done) {
        clearMark();
        // A cancelled request has ended already; the file stays cached for the next one.
        if (request->IsDone()) return;
        // LoadFromFile uses files_ and bundleLoads_, so it must not run once the service is gone.
        // The request is still failed, so its listeners hear an ending.
        if (alive.expired()) {
          FailRequest(*request, Code::UnknownError, "The assets service has stopped.");
          return;
        }
        LoadFromFile(request, done->DownloadedFileLocation(), false);
      },
      [request, clearMark](std::shared_ptr<IAssetFileDownloadRequest> done) {
        clearMark();
        if (request->IsDone()) return;  // cancelled: ended with 499 already
        FailRequest(*request, done->StatusCode(), done->Error());
      });
}

// Picks the loading path from the request's dynamic type. A texture is decoded and finished before
// this returns; a bundle is only queued, and its request stays in the Loading state until Frame
// ends it.
void AssetsService::LoadFromFile(const std::shared_ptr<AssetRequest>& request,
                                 const std::string& absolutePath, bool fromCache) {
  request->SetState(AssetRequestState::Loading);
  // The service's access time is set after its own read: a read may move the file's access
  // time on its own (relatime), and the service's clock is the one that counts.
  auto read = [&]() -> std::optional<std::string> {
    // An empty path counts as an unreadable file, so it follows the same failure route without
    // reaching the file operations.
    std::optional<std::string> bytes =
        absolutePath.empty() ? std::nullopt : files_->ReadFile(absolutePath);
    if (fromCache) Touch(absolutePath);
    return bytes;
  };
  if (auto texture = std::dynamic_pointer_cast<TextureRequest>(request)) {
    std::optional<std::string> bytes = read();
    std::string why;
    rampline::engine::TexturePtr decoded;
    if (bytes) {
      decoded = AssetTextureDecoder::Decode(
          std::span(reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()),
          absolutePath, &why);
    }
    // A file that could not be read and bytes that could not be decoded both end here, with the
    // same status and text.
    if (!decoded) {
      FailRequest(*request, Code::ResourceLoadFailed,
                  "Requested texture cannot be loaded. Make sure it is encoded as jpg or png.");
      return;
    }
    Log::InfoFormat("Loaded Texture from path {0}.", absolutePath);
    // The texture is stored before Finish, since listeners run from there and expect to find it on
    // the request.
    texture->LoadedTexture = std::move(decoded);
    texture->SetStatusCode(Code::Success);
    texture->Finish(true);
    return;
  }
  if (auto bundle = std::dynamic_pointer_cast<BundleRequest>(request)) {
    std::optional<std::string> bytes = read();
    // An unreadable file becomes an empty buffer instead of failing here. The load is queued all
    // the same, so the outcome of every bundle load is reported from Frame.
    auto load = std::make_shared<AssetBundleLoad>(bytes ? std::move(*bytes) : std::string());
    bundleLoads_.push_back({bundle, load});
    return;
  }
  // Throw goes through the exception policy and may return, so the request is failed explicitly
  // afterwards. Resetting the state first means it does not stay at Loading if the exception does
  // propagate.
  request->SetState(AssetRequestState::Idle);
  Exceptions::Throw(ArgumentException(
      "Unsupported AssetRequest type: " + FilteredLogger::RuntimeTypeName(*request) + "."));
  FailRequest(*request, Code::UnknownError, "Unsupported AssetRequest type.");
}

void AssetsService::Frame() {
  if (bundleLoads_.empty()) return;
  // A finished request's listeners may start other loads.
  std::vector<PendingBundle> loads = std::move(bundleLoads_);
  bundleLoads_.clear();
  std::vector<PendingBundle> running;
  const bool shuttingDown = Core::IsShuttingDown();
  for (PendingBundle& pending : loads) {
    // Each load gets one step per frame, and one that completes in that step is finished in the
    // same frame. During shutdown nothing is stepped and every pending load is ended instead.
    if (!shuttingDown) pending.load->Step();
    if (!shuttingDown && !pending.load->IsDone()) {
      pending.request->SetProgress(pending.load->Progress());
      running.push_back(std::move(pending));
      continue;
    }
    FinishBundleLoad(pending.request, *pending.load, shuttingDown);
  }
  // Loads added by listeners during the loop go after those still running. If A finishes and its
  // listener starts C while B is unfinished, the new list is B, C, and C gets its first step next
  // frame.
  running.insert(running.end(), std::make_move_iterator(bundleLoads_.begin()),
                 std::make_move_iterator(bundleLoads_.end()));
  bundleLoads_ = std::move(running);
}

void AssetsService::FinishBundleLoad(const std::shared_ptr<BundleRequest>& request,
                                     AssetBundleLoad& load, bool shuttingDown) {
  if (shuttingDown) {
    // On this path the bundle never reaches the request, so nobody else would unload it.
    if (load.Bundle()) load.Bundle()->Unload();
    request->SetProgress(0.f);
    FailRequest(*request, Code::ResourceLoadFailed,
                "Asset bundle loading stopped: the framework is shutting down.");
    return;
  }
  if (!load.Bundle()) {
    // The detailed reason goes to the log only; the request carries the general text. A load may
    // have no bundle and no error text, in which case nothing is logged.
    if (!load.Error().empty()) Log::ErrorFormat("Asset bundle not loaded: {0}", load.Error());
    FailRequest(*request, Code::ResourceLoadFailed,
                "Requested asset bundle cannot be loaded. Make sure it has not been loaded "
                "already.");
    return;
  }
  // The bundle and status are set before Finish so that listeners can use them at once.
  request->Bundle = load.Bundle();
  request->SetStatusCode(Code::Success);
  request->Finish(true);
}

}  // namespace Talvane::Assets
