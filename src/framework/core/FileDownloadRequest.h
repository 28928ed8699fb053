// FileDownloadRequest: moves one remote file (http or https) to a path on disk. The transfer runs
// on the HTTP client's worker thread and is written to a temporary file beside the destination,
// which is renamed into place only when the whole body has arrived. A transfer that receives
// no byte for the time-out ends with Timeout; one that runs past MaxDurationMs ends with Timeout
// too, and a body larger than MaxBytes ends with BadWebRequest. The file is written through
// its folder held open from the base directory, so a folder swapped for a symbolic link
// meanwhile cannot redirect it. Started once, it completes exactly once with
// Succeded or Failed, always followed by Executed. Hold requests in a std::shared_ptr (Create):
// a running transfer keeps its request alive until it completes.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/Event.h"
#include "framework/core/FileUtility.h"
#include "framework/core/HttpClient.h"

namespace Talvane::Network {

struct FileDownloaderStatusCode {
  static constexpr int Success = 0;
  static constexpr int UnknownError = 1;
  static constexpr int Timeout = 2;
  static constexpr int FileSaveFailed = 100;
  static constexpr int NoSpaceOnDisk = 101;
  static constexpr int FileAlreadyExist = 102;
  static constexpr int BadWebRequest = 400;
  static constexpr int WebRequestCanceled = 401;
  static constexpr int ServerError = 500;

  static std::string GetMessage(int code);
};

class FileDownloadRequest : public std::enable_shared_from_this<FileDownloadRequest> {
 public:
  using Dispatcher = std::function<void(std::function<void()>)>;
  static constexpr int kDefaultTimeoutMs = 60000;
  static constexpr std::uint64_t kDefaultMaxBytes = 64u << 20;
  static constexpr int kDefaultMaxDurationMs = 15 * 60 * 1000;

  // `destinationPath` relative to `target` (or absolute with TargetDirectory::Global).
  FileDownloadRequest(std::string fileUrl, std::string_view destinationPath, TargetDirectory target,
                      int timeoutMs = kDefaultTimeoutMs);
  // Into `target`'s directory under the last part of the address's path.
  FileDownloadRequest(std::string fileUrl, TargetDirectory target,
                      int timeoutMs = kDefaultTimeoutMs);
  // `destinationPath` absolute.
  FileDownloadRequest(std::string fileUrl, std::string destinationPath,
                      int timeoutMs = kDefaultTimeoutMs);
  // `relativePath` below the folder `base`: the path is checked as FileUtility checks paths
  // (refused when it leaves `base` or a link leads outside), and the file is written through
  // folders opened one by one from `base` without following links. A refused path is a start
  // that fails with 400, with no transfer.
  static std::shared_ptr<FileDownloadRequest> Below(std::string fileUrl, const std::string& base,
                                                    std::string_view relativePath,
                                                    int timeoutMs = kDefaultTimeoutMs);
  ~FileDownloadRequest();

  template <class... Args>
  static std::shared_ptr<FileDownloadRequest> Create(Args&&... args) {
    return std::make_shared<FileDownloadRequest>(std::forward<Args>(args)...);
  }

  void StartDownload();
  void CancelDownload();

  const std::string& fileUrl() const { return fileUrl_; }
  // Empty when the given relative path was refused (the start then fails with 400).
  const std::string& destinationPath() const { return destinationPath_; }
  int TimeoutMs() const { return timeoutMs_; }
  float DownloadProgress() const { return progress_.load(); }
  bool Completed() const { return completed_.load(); }
  int StatusCode() const { return statusCode_.load(); }
  std::string Error() const;
  // A header of the transfer's last response ("Content-Type"), its name compared without regard
  // to case; none before the response has arrived or when the server sent no such header.
  std::optional<std::string> ResponseHeader(std::string_view name) const;

  // Settings: change them before StartDownload.
  bool OverwriteIfExists = false;
  // Limits beside the inactivity time-out: the size of the file, and the whole transfer's time.
  std::uint64_t MaxBytes = kDefaultMaxBytes;
  int MaxDurationMs = kDefaultMaxDurationMs;
  bool DispatchEventsInMainThread = DispatchEventsToMainThreadByDefault.load();

  Event<float> DownloadProgressChangedTo;
  Event<> DownloadProgressChanged;
  Event<> Succeded;
  Event<> Failed;
  Event<> Executed;

  static inline std::atomic<bool> DispatchEventsToMainThreadByDefault{true};
  // Events asked for the main thread go through ThreadUtility::ExecuteOnMainThread, or through
  // the dispatcher set here instead (tools, tests); an empty one returns to ThreadUtility.
  static void SetMainThreadDispatcher(Dispatcher dispatcher);

 private:
  struct Transfer;

  void Raise(std::function<void()> raise);
  void Fail(std::string message, int statusCode);
  void Succeed();
  void OnProgress(std::uint64_t received, std::uint64_t total);
  void OnResponse(const HttpResponse& response);
  // The status the finished transfer ends with (Success once the file is in place).
  int Outcome(const HttpResponse& response, Transfer& transfer, std::string& message);

  std::string fileUrl_;
  std::string destinationPath_;
  // For a destination below a base directory: the base and the path inside it.
  std::string baseDirectory_;
  std::string relativePath_;
  std::chrono::steady_clock::time_point startedAt_;
  int timeoutMs_ = kDefaultTimeoutMs;

  std::atomic<float> progress_{0.f};
  std::atomic<bool> completed_{false};
  std::atomic<int> statusCode_{FileDownloaderStatusCode::Success};
  std::atomic<bool> started_{false};
  std::atomic<bool> cancelRequested_{false};
  std::atomic<HttpClient::RequestId> requestId_{0};
  int lastPercent_ = -1;  // worker thread only
  mutable std::mutex errorMutex_;
  std::string error_;
  HttpHeaders responseHeaders_;  // guarded by errorMutex_
  std::shared_ptr<Transfer> transfer_;
};

}  // namespace Talvane::Network
