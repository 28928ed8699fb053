#include "framework/core/FileDownloadRequest.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"
#include "framework/core/ThreadUtility.h"

namespace Talvane::Network {

namespace fs = std::filesystem;
using FilteredLogger::Log;

namespace {

// Never destroyed: transfers that the shared client ends at exit still reach them.
std::mutex& DispatcherMutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}

FileDownloadRequest::Dispatcher& MainThreadDispatcher() {
  static auto* dispatcher = new FileDownloadRequest::Dispatcher;
  return *dispatcher;
}

// The last part of the address's path, without query or fragment; "download" when it has none.
std::string FileNameOf(std::string_view url) {
  const std::size_t scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  rest = rest.substr(0, rest.find_first_of("?#"));
  const std::size_t slash = rest.rfind('/');
  std::string_view name =
      slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return "download";
  return std::string(name);
}

int ValidTimeout(int timeoutMs) {
  return timeoutMs < 1 ? FileDownloadRequest::kDefaultTimeoutMs : timeoutMs;
}

}  // namespace

std::string FileDownloaderStatusCode::GetMessage(int code) {
  switch (code) {
    case Success:
      return "File has been successfully downloaded.";
    case Timeout:
      return "Request timed out.";
    case FileSaveFailed:
      return "Unknown error while saving file on disk.";
    case NoSpaceOnDisk:
      return "Not enough space on disk to save file.";
    case FileAlreadyExist:
      return "Destination target file exists. Set OverwriteIfExists to true, if you want to "
             "enable file overwrites";
    case BadWebRequest:
      return "Invalid web request.";
    case WebRequestCanceled:
      return "Web request has been cancelled.";
    case ServerError:
      return "Unknown server error.";
    default:
      return "Unknown file downloading error.";
  }
}

// The temporary file the body is written to; touched by the worker thread only.
struct FileDownloadRequest::Transfer {
  std::string temporaryPath;
  int fd = -1;
  int writeErrno = 0;

  ~Transfer() { CloseAndRemove(); }

  bool Write(std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t written = ::write(fd, bytes.data(), bytes.size());
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) {
        writeErrno = written < 0 ? errno : EIO;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
  }

  // Flushes and closes; false (with writeErrno) when the data did not reach the disk.
  bool Close() {
    if (fd < 0) return true;
    bool ok = ::fsync(fd) == 0;
    if (!ok) writeErrno = errno;
    if (::close(fd) != 0 && ok) {
      writeErrno = errno;
      ok = false;
    }
    fd = -1;
    return ok;
  }

  void CloseAndRemove() {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
    if (!temporaryPath.empty()) {
      ::unlink(temporaryPath.c_str());
      temporaryPath.clear();
    }
  }
};

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string_view destinationPath,
                                         TargetDirectory target, int timeoutMs)
    : fileUrl_(std::move(fileUrl)),
      destinationPath_(FileUtility::GetGlobalPathToFile(destinationPath, target)),
      timeoutMs_(ValidTimeout(timeoutMs)) {}

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, TargetDirectory target, int timeoutMs)
    : FileDownloadRequest(fileUrl, FileNameOf(fileUrl), target, timeoutMs) {}

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string destinationPath,
                                         int timeoutMs)
    : fileUrl_(std::move(fileUrl)),
      destinationPath_(std::move(destinationPath)),
      timeoutMs_(ValidTimeout(timeoutMs)) {}

FileDownloadRequest::~FileDownloadRequest() = default;

void FileDownloadRequest::SetMainThreadDispatcher(Dispatcher dispatcher) {
  std::lock_guard lock(DispatcherMutex());
  MainThreadDispatcher() = std::move(dispatcher);
}

std::string FileDownloadRequest::Error() const {
  std::lock_guard lock(errorMutex_);
  return error_;
}

std::optional<std::string> FileDownloadRequest::ResponseHeader(std::string_view name) const {
  HttpResponse headers;
  {
    std::lock_guard lock(errorMutex_);
    headers.headers = responseHeaders_;
  }
  return headers.Header(name);
}

void FileDownloadRequest::Raise(std::function<void()> raise) {
  if (DispatchEventsInMainThread) {
    Dispatcher dispatcher;
    {
      std::lock_guard lock(DispatcherMutex());
      dispatcher = MainThreadDispatcher();
    }
    // The queued call keeps the request alive until its events have run.
    auto call = [self = shared_from_this(), raise = std::move(raise)] { raise(); };
    if (dispatcher) {
      dispatcher(std::move(call));
    } else {
      Utility::ThreadUtility::ExecuteOnMainThread(std::move(call));
    }
    return;
  }
  raise();
}

void FileDownloadRequest::StartDownload() {
  if (started_.exchange(true)) {
    Log::WarningFormat("[Download] {0} was started already", fileUrl_);
    return;
  }
  if (weak_from_this().expired()) {
    Exceptions::Throw(InvalidOperationException(
        "FileDownloadRequest must be owned by a std::shared_ptr before it is started"));
    started_ = false;
    return;
  }
  if (destinationPath_.empty() || !IsSupportedUrl(fileUrl_)) {
    Fail(FileDownloaderStatusCode::GetMessage(FileDownloaderStatusCode::BadWebRequest),
         FileDownloaderStatusCode::BadWebRequest);
    return;
  }
  std::error_code error;
  if (fs::exists(destinationPath_, error) && !OverwriteIfExists) {
    Fail("Destination target file (" + destinationPath_ +
             ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.",
         FileDownloaderStatusCode::FileAlreadyExist);
    return;
  }
  const fs::path parent = fs::path(destinationPath_).parent_path();
  if (!parent.empty()) fs::create_directories(parent, error);

  auto transfer = std::make_shared<Transfer>();
  static std::atomic<unsigned> counter{0};
  transfer->temporaryPath = destinationPath_ + ".download." + std::to_string(::getpid()) + "." +
                            std::to_string(counter.fetch_add(1));
  transfer->fd =
      ::open(transfer->temporaryPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (transfer->fd < 0) {
    const int code = errno;
    transfer->temporaryPath.clear();
    if (code == ENOSPC || code == EDQUOT) {
      Fail("There is no space on the disk to download the file",
           FileDownloaderStatusCode::NoSpaceOnDisk);
    } else {
      Fail(
          std::string("Unhandled IO exception during file download.\n") + std::strerror(code) + " ",
          FileDownloaderStatusCode::FileSaveFailed);
    }
    return;
  }
  transfer_ = transfer;

  HttpRequest request;
  request.url = fileUrl_;
  request.followRedirects = true;
  // No limit on the whole transfer: a large file that keeps arriving may take its time, while
  // one that stalls (or never starts) ends after the time-out without a byte.
  request.timeout = std::chrono::milliseconds(0);
  request.inactivityTimeout = std::chrono::milliseconds(timeoutMs_);
  request.connectTimeout = std::chrono::milliseconds(timeoutMs_);
  std::weak_ptr<FileDownloadRequest> weak = weak_from_this();
  request.onData = [transfer, weak](std::string_view bytes) {
    auto self = weak.lock();
    if (self && self->cancelRequested_) return false;
    return transfer->Write(bytes);
  };
  request.onProgress = [weak](std::uint64_t received, std::uint64_t total) {
    if (auto self = weak.lock()) self->OnProgress(received, total);
  };
  // The completion holds the request: it lives until the transfer has ended.
  const HttpClient::RequestId id = HttpClient::Shared().Send(
      std::move(request),
      [self = shared_from_this()](HttpResponse response) { self->OnResponse(response); });
  requestId_ = id;
  if (cancelRequested_) HttpClient::Shared().Cancel(id);
}

void FileDownloadRequest::CancelDownload() {
  cancelRequested_ = true;
  if (const HttpClient::RequestId id = requestId_.load()) HttpClient::Shared().Cancel(id);
}

void FileDownloadRequest::OnProgress(std::uint64_t received, std::uint64_t total) {
  if (total == 0) return;
  const int percent = static_cast<int>(std::min<std::uint64_t>(received * 100 / total, 100));
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  const float progress = static_cast<float>(percent) / 100.f;
  progress_ = progress;
  Raise([this, progress] {
    DownloadProgressChanged();
    DownloadProgressChangedTo(progress);
  });
}

void FileDownloadRequest::OnResponse(const HttpResponse& response) {
  std::shared_ptr<Transfer> transfer = std::move(transfer_);
  {
    std::lock_guard lock(errorMutex_);
    responseHeaders_ = response.headers;
  }
  std::string message;
  const int status = Outcome(response, *transfer, message);
  // The temporary file is gone before anyone hears of the end.
  transfer->CloseAndRemove();
  if (status == FileDownloaderStatusCode::Success) {
    Succeed();
  } else {
    Fail(std::move(message), status);
  }
}

namespace {

std::string IoFailureText(int code) {
  return std::string("Unhandled IO exception during file download.\n") + std::strerror(code) + " ";
}

bool IsDiskFull(int code) { return code == ENOSPC || code == EDQUOT; }

// A write or close of the downloaded file failed with `code`: a full disk, or any
// other I/O failure.
int SaveFailure(int code, std::string& message) {
  if (IsDiskFull(code)) {
    message = "There is no space on the disk to download the file";
    return FileDownloaderStatusCode::NoSpaceOnDisk;
  }
  message = IoFailureText(code);
  return FileDownloaderStatusCode::FileSaveFailed;
}

}  // namespace

int FileDownloadRequest::Outcome(const HttpResponse& response, Transfer& transfer,
                                 std::string& message) {
  if (response.error == HttpError::Cancelled ||
      (cancelRequested_ && response.error != HttpError::None)) {
    message = "Request has been cancelled.";
    return FileDownloaderStatusCode::WebRequestCanceled;
  }
  if (response.error == HttpError::Timeout) {
    message = "Request timed out.";
    return FileDownloaderStatusCode::Timeout;
  }
  if (response.error == HttpError::WriteFailed) return SaveFailure(transfer.writeErrno, message);
  if (response.error != HttpError::None || !response.IsSuccessStatus()) {
    const int http = response.status;
    message = response.error != HttpError::None
                  ? response.errorMessage
                  : "The remote server returned an error: (" + std::to_string(http) + ").";
    if (http >= 500 && http <= 599) return FileDownloaderStatusCode::ServerError;
    if (http >= 200 && http <= 299) return FileDownloaderStatusCode::UnknownError;
    return FileDownloaderStatusCode::BadWebRequest;
  }
  if (!transfer.Close()) return SaveFailure(transfer.writeErrno, message);
  std::error_code error;
  if (!OverwriteIfExists && fs::exists(destinationPath_, error)) {
    // Appeared while the transfer ran; still never overwritten.
    message = "Destination target file (" + destinationPath_ +
              ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.";
    return FileDownloaderStatusCode::FileAlreadyExist;
  }
  if (::rename(transfer.temporaryPath.c_str(), destinationPath_.c_str()) != 0) {
    message = IoFailureText(errno);
    return FileDownloaderStatusCode::FileSaveFailed;
  }
  transfer.temporaryPath.clear();  // now the destination: not to be removed
  return FileDownloaderStatusCode::Success;
}

void FileDownloadRequest::Succeed() {
  progress_ = 1.f;
  statusCode_ = FileDownloaderStatusCode::Success;
  completed_ = true;
  Raise([this] {
    Succeded();
    Executed();
  });
}

void FileDownloadRequest::Fail(std::string message, int statusCode) {
  {
    std::lock_guard lock(errorMutex_);
    error_ = std::move(message);
  }
  statusCode_ = statusCode == 0 ? FileDownloaderStatusCode::UnknownError : statusCode;
  completed_ = true;
  Raise([this] {
    Failed();
    Executed();
  });
}

}  // namespace Talvane::Network
