#pragma once
// One transfer into the assets cache and the cache's write sequence around it. The file
// arrives at the save path; its meta is written to a temporary name and flushed, the data
// file is renamed to carry its extension, and only then the meta takes its place, so a crash
// at any step never leaves a new meta beside old data. A failed transfer leaves neither the
// file, its meta, nor the data file an older meta named. Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "framework/assets/AssetFileOperations.h"
#include "framework/assets/IAssetFileDownloadRequest.h"

namespace Talvane::Network {
class FileDownloadRequest;
}

namespace Talvane::Assets {

class AssetFileDownloadRequest : public IAssetFileDownloadRequest,
                                 public std::enable_shared_from_this<AssetFileDownloadRequest> {
 public:
  using ProgressCallback = std::function<void(float)>;
  using Callback = std::function<void(std::shared_ptr<IAssetFileDownloadRequest>)>;

  static constexpr const char* kMetaSuffix = ".meta";
  static constexpr const char* kMetaTemporarySuffix = ".meta.tmp";

  // `relativeSavePath` under `persistentDataPath`, which it must not leave (checked by the
  // caller). `cacheRoot` bounds the removal of emptied directories.
  AssetFileDownloadRequest(std::string url, std::string relativeSavePath,
                           std::string persistentDataPath, std::string cacheRoot, int timeoutMs,
                           std::uint32_t version, std::shared_ptr<IAssetFileOperations> files);
  ~AssetFileDownloadRequest() override;

  // A request that is already finished: the answer for a file that is cached.
  static std::shared_ptr<AssetFileDownloadRequest> Finished(std::string relativeSavePath,
                                                            std::string location,
                                                            std::string persistentDataPath,
                                                            std::uint32_t version, bool success,
                                                            int statusCode = 0);

  // Asked, once the file has arrived (at `base`, its size in bytes) and before anything else
  // is written, whether the cache takes it; a refusal removes it and fails with 101.
  using Admission = std::function<bool(const std::string& base, std::uint64_t bytes)>;
  // Set before the start: the admission test and the largest body the transfer accepts.
  void SetAdmission(Admission admit, std::uint64_t maxBytes);

  void StartDownload(ProgressCallback progress, Callback succeeded, Callback failed);
  // Cancels the transfer; it then ends as failed (401) through the failed callback.
  void CancelDownload();

  std::string relativeSavePath() const override { return relativeSavePath_; }
  std::uint32_t version() const override { return version_; }
  bool IsDone() const override { return isDone_; }
  bool IsSuccessful() const override { return isSuccessful_; }
  int StatusCode() const override { return statusCode_; }
  std::string DownloadedFileLocation() const override { return downloadedFileLocation_; }
  std::string DestinationPath() const override;
  std::string FileUrl() const override { return url_; }
  std::string Error() const override { return error_; }

 private:
  void OnTransferSucceeded();
  void OnTransferFailed();
  // The write sequence after the transfer; answers the status to finish with.
  int StoreDownloadedFile(const std::string& contentType);
  // Removes the file, its meta, a leftover meta temporary and the data file the meta named.
  void DeleteCachedFiles(const std::string& base);
  void Finish(bool success, int statusCode);

  std::string url_;
  std::string relativeSavePath_;
  std::string persistentDataPath_;
  std::string cacheRoot_;
  int timeoutMs_ = 60000;
  std::uint32_t version_ = 1;
  std::shared_ptr<IAssetFileOperations> files_;
  Admission admit_;
  std::uint64_t maxBytes_ = 0;  // 0: the transfer's default

  bool started_ = false;
  bool isDone_ = false;
  bool isSuccessful_ = false;
  int statusCode_ = 0;
  std::string error_;
  std::string downloadedFileLocation_;

  std::shared_ptr<Network::FileDownloadRequest> transfer_;
  ProgressCallback progress_;
  Callback succeeded_;
  Callback failed_;
};

}  // namespace Talvane::Assets
