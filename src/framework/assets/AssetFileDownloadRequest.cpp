/*
 * Runs one download into the assets cache and turns the received file into a cache entry.
 * StartDownload hooks this request to a transfer, whose end leads to OnTransferSucceeded or
 * OnTransferFailed; both finish through Finish, which fires one callback. On success
 * StoreDownloadedFile works through the disk operations in a fixed order: temporary meta, data
 * file, final meta. The transfer's listeners share ownership of the request, so it stays alive
 * without an outside holder until Finish clears them.
 */
#include "framework/assets/AssetFileDownloadRequest.h"

#include <cerrno>
#include <utility>

#include "framework/assets/AssetMetadata.h"
#include "framework/assets/AssetsRequestStatusCode.h"
#include "framework/core/FileDownloadRequest.h"
#include "framework/core/FileUtility.h"
#include "framework/core/Log.h"

namespace Talvane::Assets {

using Code = AssetsRequestStatusCode;

// Without file operations of its own the request uses the shared disk implementation, so files_ is
// set for each later step.
AssetFileDownloadRequest::AssetFileDownloadRequest(std::string url, std::string relativeSavePath,
                                                   std::string persistentDataPath,
                                                   std::string cacheRoot, int timeoutMs,
                                                   std::uint32_t version,
                                                   std::shared_ptr<IAssetFileOperations> files)
    : url_(std::move(url)),
      relativeSavePath_(std::move(relativeSavePath)),
      persistentDataPath_(std::move(persistentDataPath)),
      cacheRoot_(std::move(cacheRoot)),
      timeoutMs_(timeoutMs),
      version_(version),
      files_(files ? std::move(files) : DiskFileOperations::Shared()) {}

AssetFileDownloadRequest::~AssetFileDownloadRequest() = default;

// Builds the request with no address, no cache root and a zero time-out, none of which is used
// because no transfer will run. With started_ and isDone_ both set, StartDownload only logs an
// error, and CancelDownload does nothing because transfer_ stays null.
std::shared_ptr<AssetFileDownloadRequest> AssetFileDownloadRequest::Finished(
    std::string relativeSavePath, std::string location, std::string persistentDataPath,
    std::uint32_t version, bool success, int statusCode) {
  auto request = std::make_shared<AssetFileDownloadRequest>(
      std::string(), std::move(relativeSavePath), std::move(persistentDataPath), std::string(), 0,
      version, nullptr);
  request->started_ = true;
  request->isDone_ = true;
  request->isSuccessful_ = success;
  request->statusCode_ = statusCode;
  request->downloadedFileLocation_ = std::move(location);
  return request;
}

// After a successful download relativeSavePath_ includes the extension, so the answer changes from
// "<data folder>/a/pic" to "<data folder>/a/pic.png".
std::string AssetFileDownloadRequest::DestinationPath() const {
  return FileUtility::CombinePath({persistentDataPath_, relativeSavePath_});
}

void AssetFileDownloadRequest::SetAdmission(Admission admit, std::uint64_t maxBytes) {
  admit_ = std::move(admit);
  maxBytes_ = maxBytes;
}

void AssetFileDownloadRequest::StartDownload(ProgressCallback progress, Callback succeeded,
                                             Callback failed) {
  // A request is good for one run. Neither this refusal nor the next calls the new callbacks, so a
  // caller must not wait for them.
  if (isDone_) {
    Log::Error("The download process has already been finalized.");
    return;
  }
  if (started_) {
    Log::Error("The download process has already been started");
    return;
  }
  started_ = true;
  progress_ = std::move(progress);
  succeeded_ = std::move(succeeded);
  failed_ = std::move(failed);

  // Through the checked path below the data folder: a folder of the cache that is a link
  // leading elsewhere means no transfer at all.
  transfer_ = Network::FileDownloadRequest::Below(url_, persistentDataPath_, relativeSavePath_,
                                                  timeoutMs_);
  transfer_->OverwriteIfExists = true;
  // The limit can only lower the transfer's own: if that is 100, a maxBytes_ of 40 gives 40, while
  // 500 or 0 leaves 100.
  if (maxBytes_ > 0 && maxBytes_ < transfer_->MaxBytes) transfer_->MaxBytes = maxBytes_;
  transfer_->DispatchEventsInMainThread = true;
  // The listeners hold this request until the transfer has ended (they are cleared then).
  auto self = shared_from_this();
  transfer_->DownloadProgressChangedTo.Subscribe([self](float value) {
    if (!self->isDone_ && self->progress_) self->progress_(value);
  });
  transfer_->Succeded.Subscribe([self] { self->OnTransferSucceeded(); });
  transfer_->Failed.Subscribe([self] { self->OnTransferFailed(); });
  transfer_->StartDownload();
}

void AssetFileDownloadRequest::CancelDownload() {
  if (transfer_ && !isDone_) transfer_->CancelDownload();
}

void AssetFileDownloadRequest::OnTransferSucceeded() {
  // A response without a Content-Type is stored with an empty type and, in turn, an empty
  // extension.
  const std::string contentType = transfer_->ResponseHeader("Content-Type").value_or("");
  const int status = StoreDownloadedFile(contentType);
  Finish(status == Code::Success, status);
}

int AssetFileDownloadRequest::StoreDownloadedFile(const std::string& contentType) {
  const std::string base = DestinationPath();
  const std::string extension = ExtensionForContentType(contentType);
  AssetMetadata meta;
  meta.fileVersion = version_;
  meta.mimeType = contentType;
  meta.fileExtension = extension;

  const std::string metaPath = base + kMetaSuffix;
  const std::string metaTemporary = base + kMetaTemporarySuffix;
  std::string previousData;
  // The old meta has to be read before it is replaced, because it is the only record of which
  // extension the previous data file carries. An unreadable or malformed meta leaves previousData
  // empty, and nothing is cleaned up for it.
  if (auto text = files_->ReadFile(metaPath)) {
    if (auto previous = AssetMetadata::Parse(*text)) previousData = base + previous->fileExtension;
  }

  auto fail = [&](int status, std::string error) {
    Log::ErrorFormat(
        "Could not create meta file for asset '{0}' in version '{1}'. The file might be corrupted.",
        relativeSavePath_, version_);
    error_ = std::move(error);
    // Nothing half written stays: not the new file, and not the meta temporary.
    files_->Remove(metaTemporary);
    files_->Remove(base);
    return status;
  };
  if (!files_->FileExists(base)) {
    return fail(Code::ResourceSaveFailed, "The downloaded file is missing.");
  }
  // The meta and the rename go where the data went, and only while that is still below the
  // data folder (a folder swapped for a link during the transfer is refused here).
  if (FileUtility::CheckedPathBelow(persistentDataPath_, relativeSavePath_ + kMetaSuffix).empty()) {
    return fail(Code::ResourceSaveFailed, "The cache folder leads outside the data folder.");
  }
  // Asked before the meta is written, so a refusal has only the arrived file to remove. It returns
  // directly instead of through fail, which would log a meta error that did not happen.
  if (admit_ && !admit_(base, files_->FileSize(base))) {
    error_ = "The file does not fit the asset cache's size budget.";
    files_->Remove(base);
    return Code::NoSpaceOnDisk;
  }
  int writeError = 0;
  if (!files_->WriteFileDurably(metaTemporary, meta.ToJson(), writeError)) {
    // A full disk and an exhausted quota both end as 101, so callers can tell them from other
    // write errors, which end as 100.
    if (writeError == ENOSPC || writeError == EDQUOT) {
      return fail(Code::NoSpaceOnDisk, "Not enough space on disk to save file.");
    }
    return fail(Code::ResourceSaveFailed, "Unknown error while saving file on disk.");
  }
  const std::string data = base + extension;
  // The old version's data under another extension would be named by nothing once the new
  // meta is in place.
  if (!previousData.empty() && previousData != data && previousData != base) {
    // When the old extension was empty, its data path equals base, where the new download now
    // lies; the test above keeps that file from being deleted here.
    files_->Remove(previousData);
  }
  // With an empty extension the data already has its final name and the rename is skipped.
  if (data != base && !files_->Rename(base, data)) {
    return fail(Code::ResourceSaveFailed, "Unknown error while saving file on disk.");
  }
  // This rename makes the new version valid: until it succeeds, no meta describes the new data. If
  // it fails, the data has already left base, so it is removed under its new name before fail
  // clears the rest.
  if (!files_->Rename(metaTemporary, metaPath)) {
    files_->Remove(data);
    return fail(Code::ResourceSaveFailed, "Unknown error while saving file on disk.");
  }
  relativeSavePath_ += extension;
  downloadedFileLocation_ = data;
  return Code::Success;
}

void AssetFileDownloadRequest::DeleteCachedFiles(const std::string& base) {
  const std::string metaPath = base + kMetaSuffix;
  if (auto text = files_->ReadFile(metaPath)) {
    // An empty extension means the data file is base itself, which is removed below in any case.
    if (auto meta = AssetMetadata::Parse(*text); meta && !meta->fileExtension.empty()) {
      files_->Remove(base + meta->fileExtension);
    }
  }
  files_->Remove(base);
  files_->Remove(metaPath);
  files_->Remove(base + kMetaTemporarySuffix);
  files_->RemoveEmptyParents(base, cacheRoot_.empty() ? persistentDataPath_ : cacheRoot_);
}

void AssetFileDownloadRequest::OnTransferFailed() {
  // The extension joins relativeSavePath_ only after a successful store, so this is still the base
  // path that DeleteCachedFiles expects.
  DeleteCachedFiles(DestinationPath());
  error_ = transfer_->Error();
  Finish(false, Code::AnalyzeFileDownloaderStatusCode(transfer_->StatusCode()));
}

void AssetFileDownloadRequest::Finish(bool success, int statusCode) {
  isDone_ = true;
  isSuccessful_ = success;
  statusCode_ = statusCode;
  // Break the cycle between this request and the transfer's listeners.
  std::shared_ptr<AssetFileDownloadRequest> self = shared_from_this();
  // Clearing the listeners may drop the last outside references to this request; the local self
  // keeps it alive until the callback returns.
  transfer_->DownloadProgressChangedTo.Clear();
  transfer_->Succeded.Clear();
  transfer_->Failed.Clear();
  // Both callbacks are emptied before the chosen one runs, so whatever they captured is released
  // and the request already reads as done inside the callback.
  Callback callback = success ? std::move(succeeded_) : std::move(failed_);
  succeeded_ = nullptr;
  failed_ = nullptr;
  progress_ = nullptr;
  if (callback) callback(self);
}

}  // namespace Talvane::Assets
