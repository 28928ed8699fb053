/*
 * Carries out a download from start to final status. StartDownload opens the destination's folder,
 * creates a temporary file there and hands the HTTP client callbacks that write and count the
 * arriving data. When the client reports the end, OnResponse lets Outcome turn the response into a
 * status and, on success, rename the file into place. Succeed or Fail then stores the result
 * before raising the events, so listeners can read it from the request. Transfer owns the open
 * file and removes it on each path that does not end in the rename.
 */
#include "framework/core/FileDownloadRequest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "framework/core/DirectoryHandle.h"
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

// Zero and negative values select the default of 60000 ms; they do not switch the time-out off.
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

// The temporary file the body is written to, in the destination's folder held open; touched
// by the worker thread only.
struct FileDownloadRequest::Transfer {
  DirectoryHandle directory;
  std::string name;           // of the destination in `directory`
  std::string temporaryName;  // empty once there is nothing to remove
  int fd = -1;
  int writeErrno = 0;
  std::uint64_t written = 0;
  std::uint64_t maxBytes = 0;
  bool tooLarge = false;  // more than maxBytes arrived or were announced

  ~Transfer() { CloseAndRemove(); }

  bool Write(std::string_view bytes) {
    // Subtracting instead of adding avoids overflow: written never exceeds maxBytes, so the
    // difference cannot wrap. With a limit of 100 and 90 written, 10 more bytes pass and 11 are
    // refused whole. Once tooLarge is set, later pieces are refused too.
    if (tooLarge || bytes.size() > maxBytes - written) {
      tooLarge = true;
      return false;
    }
    written += bytes.size();
    // write may take only part of the bytes or be interrupted by a signal, so the loop goes on
    // with what is left.
    while (!bytes.empty()) {
      const ssize_t bytesWritten = ::write(fd, bytes.data(), bytes.size());
      if (bytesWritten < 0 && errno == EINTR) continue;
      if (bytesWritten <= 0) {
        // A result of zero sets no errno, so EIO stands in for it; without this exit the loop
        // could spin without progress.
        writeErrno = bytesWritten < 0 ? errno : EIO;
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(bytesWritten));
    }
    return true;
  }

  // Flushes and closes; false (with writeErrno) when the data did not reach the disk.
  bool Close() {
    if (fd < 0) return true;
    bool ok = ::fsync(fd) == 0;
    if (!ok) writeErrno = errno;
    // An fsync error is kept over a later close error, since it is the first cause.
    if (::close(fd) != 0 && ok) {
      writeErrno = errno;
      ok = false;
    }
    // Cleared even when close failed, so that CloseAndRemove does not close a descriptor number
    // that may by then belong to another file.
    fd = -1;
    return ok;
  }

  // A symbolic link counts as existing even when its target is missing, because the link itself is
  // examined.
  bool DestinationExists() const {
    struct stat status {};
    return ::fstatat(directory.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
  }

  void CloseAndRemove() {
    // May run more than once: the descriptor and the name are reset after use, so the destructor
    // finds nothing left to do after OnResponse has called this.
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
    if (!temporaryName.empty() && directory.IsOpen()) {
      ::unlinkat(directory.fd(), temporaryName.c_str(), 0);
      temporaryName.clear();
    }
  }
};

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string_view destinationPath,
                                         TargetDirectory target, int timeoutMs)
    : fileUrl_(std::move(fileUrl)),
      destinationPath_(FileUtility::GetGlobalPathToFile(destinationPath, target)),
      timeoutMs_(ValidTimeout(timeoutMs)) {
  // A non-empty relativePath_ makes StartDownload walk the folders from the base. Global and
  // refused paths leave it empty; a refused one is recognized by its empty destinationPath_.
  if (target != TargetDirectory::Global && !destinationPath_.empty()) {
    baseDirectory_ = FileUtility::GetBaseDirectory(target);
    relativePath_ = std::string(destinationPath);
  }
}

// fileUrl is copied, not moved, because FileNameOf reads it in the same argument list and the
// order of evaluation is not fixed.
FileDownloadRequest::FileDownloadRequest(std::string fileUrl, TargetDirectory target, int timeoutMs)
    : FileDownloadRequest(fileUrl, FileNameOf(fileUrl), target, timeoutMs) {}

FileDownloadRequest::FileDownloadRequest(std::string fileUrl, std::string destinationPath,
                                         int timeoutMs)
    : fileUrl_(std::move(fileUrl)),
      destinationPath_(std::move(destinationPath)),
      timeoutMs_(ValidTimeout(timeoutMs)) {}

std::shared_ptr<FileDownloadRequest> FileDownloadRequest::Below(std::string fileUrl,
                                                              const std::string& base,
                                                              std::string_view relativePath,
                                                              int timeoutMs) {
  std::string checked = FileUtility::CheckedPathBelow(base, relativePath);
  // A refused path still yields a request, with an empty destination. StartDownload reports it as
  // BadWebRequest, so callers learn of it through the usual events.
  auto request = Create(std::move(fileUrl), checked, timeoutMs);
  if (!checked.empty()) {
    request->baseDirectory_ = base;
    request->relativePath_ = std::string(relativePath);
  }
  return request;
}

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
    // Copied under the lock into a temporary response, whose Header lookup then runs without
    // holding the mutex.
    headers.headers = responseHeaders_;
  }
  return headers.Header(name);
}

void FileDownloadRequest::Raise(std::function<void()> raise) {
  if (DispatchEventsInMainThread) {
    // The dispatcher is copied and then called outside the lock, so a dispatcher that runs the
    // call at once may reach SetMainThreadDispatcher without a deadlock.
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
  // Without dispatching, listeners run on the current thread: the caller's for failures found in
  // StartDownload, the client's worker for the rest.
  raise();
}

void FileDownloadRequest::StartDownload() {
  // The exchange lets just one of several concurrent callers through.
  if (started_.exchange(true)) {
    Log::WarningFormat("[Download] {0} was started already", fileUrl_);
    return;
  }
  // Checked before the first Fail, since Raise uses shared_from_this, which throws for an object
  // no shared_ptr owns. If the policy only logs, started_ is reset so that a later start is
  // possible.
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
  auto transfer = std::make_shared<Transfer>();
  transfer->maxBytes = MaxBytes;
  if (relativePath_.empty()) {
    const fs::path destination(destinationPath_);
    transfer->directory = DirectoryHandle::Open(destination.parent_path().string());
    transfer->name = destination.filename().string();
  } else {
    // "a/b/c.zip" gives the folders "a/b" and the name "c.zip"; a plain "c.zip" gives no folders
    // and is written in the base itself.
    const std::size_t slash = relativePath_.rfind('/');
    transfer->directory = DirectoryHandle::OpenBelow(
        baseDirectory_, slash == std::string::npos
                            ? std::string_view()
                            : std::string_view(relativePath_).substr(0, slash));
    transfer->name = slash == std::string::npos ? relativePath_ : relativePath_.substr(slash + 1);
  }
  // Spares a transfer that could not be kept. Outcome repeats the check, as the file may appear
  // while data arrives.
  if (transfer->directory.IsOpen() && transfer->DestinationExists() && !OverwriteIfExists) {
    Fail("Destination target file (" + destinationPath_ +
             ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.",
         FileDownloaderStatusCode::FileAlreadyExist);
    return;
  }
  // Process id and counter keep simultaneous downloads of the same destination apart, as in
  // "c.zip.download.4321.0" and "c.zip.download.4321.1".
  static std::atomic<unsigned> counter{0};
  transfer->temporaryName = transfer->name + ".download." + std::to_string(::getpid()) + "." +
                            std::to_string(counter.fetch_add(1));
  if (transfer->directory.IsOpen()) {
    // O_EXCL makes the open fail if the name is already taken, so no existing file is written
    // into.
    transfer->fd = ::openat(transfer->directory.fd(), transfer->temporaryName.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  }
  if (transfer->fd < 0) {
    // errno is read before any other call can change it. If the folder did not open, openat never
    // ran and the reason is in the handle.
    const int code = transfer->directory.IsOpen() ? errno : transfer->directory.error();
    // This request created no file, so the name is dropped; otherwise the destructor could delete
    // someone else's file of that name.
    transfer->temporaryName.clear();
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
  // Stored before Send, because OnResponse takes it from here on the worker thread, possibly
  // before Send returns.
  transfer_ = transfer;

  HttpRequest request;
  request.url = fileUrl_;
  request.followRedirects = true;
  // A file that keeps arriving may take its time up to the overall limit, while one that stalls
  // (or never starts) ends after the time-out without a byte.
  request.timeout = std::chrono::milliseconds(std::max(1, MaxDurationMs));
  // Set before the request is sent, as Outcome measures the elapsed time from it.
  startedAt_ = std::chrono::steady_clock::now();
  request.inactivityTimeout = std::chrono::milliseconds(timeoutMs_);
  request.connectTimeout = std::chrono::milliseconds(timeoutMs_);
  // The data and progress callbacks hold the request weakly and the Transfer strongly, so the file
  // state they use outlives any piece still arriving.
  std::weak_ptr<FileDownloadRequest> weak = weak_from_this();
  request.onData = [transfer, weak](std::string_view bytes) {
    auto self = weak.lock();
    if (self && self->cancelRequested_) return false;
    return transfer->Write(bytes);
  };
  request.onProgress = [weak, transfer](std::uint64_t received, std::uint64_t total) {
    // An announced size over the limit ends the transfer at its next piece of data.
    if (total > transfer->maxBytes) transfer->tooLarge = true;
    if (auto self = weak.lock()) self->OnProgress(received, total);
  };
  // The completion holds the request: it lives until the transfer has ended.
  const HttpClient::RequestId id = HttpClient::Shared().Send(
      std::move(request),
      [self = shared_from_this()](HttpResponse response) { self->OnResponse(response); });
  requestId_ = id;
  // Covers a cancel that came before the id was stored. CancelDownload sets the flag and then
  // reads the id, while here the id is stored and then the flag is read, so at least one side sees
  // the other and cancels.
  if (cancelRequested_) HttpClient::Shared().Cancel(id);
}

void FileDownloadRequest::CancelDownload() {
  cancelRequested_ = true;
  // An id of zero means nothing has been sent yet; the flag alone then carries the request to
  // StartDownload.
  if (const HttpClient::RequestId id = requestId_.load()) HttpClient::Shared().Cancel(id);
}

void FileDownloadRequest::OnProgress(std::uint64_t received, std::uint64_t total) {
  // Without an announced size there is no percentage, so no progress events are raised.
  if (total == 0) return;
  const int percent = static_cast<int>(std::min<std::uint64_t>(received * 100 / total, 100));
  // Events come only when the whole percentage changes: 505 and 509 of 1000 bytes both give 50,
  // and the second is dropped. Starting from -1 lets 0 percent be reported.
  if (percent == lastPercent_) return;
  lastPercent_ = percent;
  const float progress = static_cast<float>(percent) / 100.f;
  progress_ = progress;
  // progress is captured by value, so a queued event delivers the figure of its own moment even if
  // progress_ has moved on.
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
  // On success the rename inside Outcome clears temporaryName, so the clean-up that follows leaves
  // the finished file alone. The clean-up is explicit because the client's callbacks may still
  // hold the Transfer and delay its destructor.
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
  // A cancel can surface as another error, since onData answers false once it is requested; the
  // flag maps that to WebRequestCanceled. A transfer that ended without error is still completed
  // despite a late cancel.
  if (response.error == HttpError::Cancelled ||
      (cancelRequested_ && response.error != HttpError::None)) {
    message = "Request has been cancelled.";
    return FileDownloaderStatusCode::WebRequestCanceled;
  }
  if (response.error == HttpError::Timeout) {
    // The overall limit, not a pause in the data, when the transfer ran for all of it.
    const auto ran = std::chrono::steady_clock::now() - startedAt_;
    // The 5 percent margin allows for imprecise timing. With the default of 900000 ms, a time-out
    // after 855000 ms or more is put down to the overall limit, an earlier one to stalled data or
    // connecting.
    if (ran >= std::chrono::milliseconds(MaxDurationMs) * 95 / 100) {
      message = "Download did not finish within " + std::to_string(MaxDurationMs) + " ms.";
    } else {
      message = "Request timed out.";
    }
    return FileDownloaderStatusCode::Timeout;
  }
  // Tested before the general write failure, because a refused oversize piece leaves writeErrno at
  // zero.
  if (response.error == HttpError::WriteFailed && transfer.tooLarge) {
    message =
        "The file is larger than the download limit of " + std::to_string(MaxBytes) + " bytes.";
    return FileDownloaderStatusCode::BadWebRequest;
  }
  if (response.error == HttpError::WriteFailed) return SaveFailure(transfer.writeErrno, message);
  if (response.error != HttpError::None || !response.IsSuccessStatus()) {
    const int http = response.status;
    message = response.error != HttpError::None
                  ? response.errorMessage
                  : "The remote server returned an error: (" + std::to_string(http) + ").";
    // A 503 becomes ServerError and a 404 BadWebRequest. A 2xx status gets here only with a
    // transport error, such as a connection lost midway, and becomes UnknownError.
    if (http >= 500 && http <= 599) return FileDownloaderStatusCode::ServerError;
    if (http >= 200 && http <= 299) return FileDownloaderStatusCode::UnknownError;
    return FileDownloaderStatusCode::BadWebRequest;
  }
  // Flushed and closed before the rename, so a disk error found only now still prevents the
  // destination from being replaced.
  if (!transfer.Close()) return SaveFailure(transfer.writeErrno, message);
  if (!OverwriteIfExists && transfer.DestinationExists()) {
    // Appeared while the transfer ran; still never overwritten.
    message = "Destination target file (" + destinationPath_ +
              ") exists. Set OverwriteIfExists to true, if you want to enable file overwrites.";
    return FileDownloaderStatusCode::FileAlreadyExist;
  }
  // Both names are resolved in the same open folder, so the rename stays on one file system and
  // replaces an existing destination in one step.
  if (::renameat(transfer.directory.fd(), transfer.temporaryName.c_str(), transfer.directory.fd(),
                 transfer.name.c_str()) != 0) {
    message = IoFailureText(errno);
    return FileDownloaderStatusCode::FileSaveFailed;
  }
  transfer.temporaryName.clear();  // now the destination: not to be removed
  return FileDownloaderStatusCode::Success;
}

void FileDownloadRequest::Succeed() {
  // Set here because progress may never have been reported, as when the size was unknown. No
  // progress event accompanies it.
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
  // A zero code would read as Success, so a failure is never stored with it. completed_ is set
  // last, so whoever sees it true also finds the final status and error text.
  statusCode_ = statusCode == 0 ? FileDownloaderStatusCode::UnknownError : statusCode;
  completed_ = true;
  Raise([this] {
    Failed();
    Executed();
  });
}

}  // namespace Talvane::Network
