/*
 * Turns a path relative to a base directory into an absolute one and does the reading, writing,
 * moving and deleting on it. Apart from Global paths, which are taken as given, a path passes a
 * check of its text and then of its links before the file system is changed through it. Writes
 * meet in WriteAtomicallyIn, which fills a temporary file and renames it into place. The
 * asynchronous forms queue the same synchronous calls on one worker thread and hand the result to
 * a callback, through a dispatcher if one was given. Shared state is the table of base
 * directories, under a reader-writer lock, and the worker's queue, under its own mutex.
 */
#include "framework/core/FileUtility.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <shared_mutex>
#include <system_error>
#include <thread>

#include "framework/core/Application.h"
#include "framework/core/DirectoryHandle.h"
#include "framework/core/Exceptions.h"
#include "framework/core/Log.h"

namespace Talvane {

namespace fs = std::filesystem;
using FilteredLogger::Log;

namespace {

// Directories set by SetBaseDirectory, indexed by the numeric value of TargetDirectory; an empty
// entry means the application's own directory applies. The array must grow with the enumeration,
// whose highest value is now 4.
struct BaseDirectories {
  std::shared_mutex mutex;
  std::array<std::string, 5> paths;
};

// A function-local static is built on first use, so static initialisers in other sources may
// already call in here.
BaseDirectories& Bases() {
  static BaseDirectories bases;
  return bases;
}

// Guards against integers cast to the enumeration, since the value is used as an array index. A
// new last enumerator has to replace StreamingAssets here.
bool IsKnown(TargetDirectory target) {
  const int value = static_cast<int>(target);
  return value >= 0 && value <= static_cast<int>(TargetDirectory::StreamingAssets);
}

// Whether `path` (after resolving the symbolic links that exist) lies inside `base`.
bool StaysInside(const fs::path& base, const fs::path& path) {
  std::error_code error;
  if (!fs::exists(base, error)) return true;  // nothing below it can be a link yet
  // weakly_canonical resolves the part of a path that exists and normalises the rest as text, so a
  // file about to be created can be checked too. The base is resolved as well, because it may
  // itself be reached through a link.
  const fs::path realBase = fs::weakly_canonical(base, error);
  if (error) return false;
  const fs::path realPath = fs::weakly_canonical(path, error);
  if (error) return false;
  // With base /data/app, /data/app/x gives "x" and passes, the base itself gives "." and passes,
  // while /data/other/f gives "../other/f" and fails on its first part.
  const fs::path relative = realPath.lexically_relative(realBase);
  if (relative.empty()) return false;
  const auto first = relative.begin();
  return first == relative.end() || *first != "..";
}

// The absolute path for a write or delete; StreamingAssets is read-only.
std::string WritablePath(std::string_view path, TargetDirectory target) {
  if (target == TargetDirectory::StreamingAssets) {
    Log::ErrorFormat("Refusing to change \"{0}\": the streaming assets are read-only",
                     std::string(path));
    return {};
  }
  return FileUtility::GetGlobalPathToFile(path, target);
}

// The whole content of a regular file; nothing for anything else (a folder reads as a failure,
// not as an empty file or an exception from the stream).
template <class Container>
std::optional<Container> ReadWhole(const std::string& absolute) {
  if (absolute.empty()) return std::nullopt;
  // The type is checked with fstat on the open descriptor, not on the path, so the file that is
  // tested is the one that is read.
  const int fd = ::open(absolute.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat status {};
  std::optional<Container> data;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    // Engages the result before reading: an empty file answers an empty container, which a caller
    // can tell from a failure.
    data.emplace();
    char buffer[64 * 1024];
    for (;;) {
      const ssize_t got = ::read(fd, buffer, sizeof buffer);
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) {
        // An error midway drops what was read so far; a caller gets the whole content or nothing.
        data.reset();
        break;
      }
      if (got == 0) break;
      data->insert(data->end(), buffer, buffer + got);
    }
  }
  ::close(fd);
  return data;
}

bool EnsureParentDirectory(const std::string& absolute) {
  const fs::path parent = fs::path(absolute).parent_path();
  // A bare file name has no parent to create.
  if (parent.empty()) return true;
  std::error_code error;
  fs::create_directories(parent, error);
  // create_directories returns false for a folder that already exists, so success is judged by the
  // error code and by the folder being there.
  return !error && fs::is_directory(parent, error);
}

// The one worker of the asynchronous file operations. Operations run in the order they were
// asked for; at most kMaxPending wait, and a caller beyond that waits for room, so a burst
// cannot pile up without bound. The worker starts on first use and is joined, after the work
// already asked for, by StopAsyncWork and at exit.
class FileWorker {
 public:
  // Counts waiting jobs; the one being run has already left the queue, so up to 256 can wait
  // beside it.
  static constexpr std::size_t kMaxPending = 256;

  static FileWorker& Instance() {
    static FileWorker worker;
    return worker;
  }
  ~FileWorker() { Stop(); }

  void Post(std::function<void()> job) {
    std::unique_lock lock(mutex_);
    // Called from an operation's own callback (no dispatcher): waiting for room here would
    // wait for itself.
    if (thread_.joinable() && std::this_thread::get_id() == thread_.get_id()) {
      lock.unlock();
      job();
      return;
    }
    // The wait releases the mutex, which lets the worker take jobs out and signal room_.
    room_.wait(lock, [this] { return jobs_.size() < kMaxPending; });
    jobs_.push_back(std::move(job));
    // Starting the thread under the lock keeps two callers from each starting one. Run blocks on
    // the same mutex until this call lets go of it.
    if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
    work_.notify_one();
  }

  void Stop() {
    std::thread finishing;
    {
      std::lock_guard lock(mutex_);
      // From one of its own operations the worker cannot wait for itself.
      if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) return;
      stopping_ = true;
      // Moving the thread out lets the join happen without the mutex. Run needs that mutex to
      // fetch the remaining jobs, so joining while holding it would deadlock.
      finishing = std::move(thread_);
    }
    work_.notify_one();
    finishing.join();
    std::lock_guard lock(mutex_);
    // Cleared after the join so that a worker started by a later Post does not end at once.
    stopping_ = false;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      // The predicate covers wake-ups without cause and a notification sent before the wait began.
      work_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
      if (jobs_.empty()) return;  // stopping, and nothing left to do
      std::function<void()> job = std::move(jobs_.front());
      jobs_.pop_front();
      // One job taken frees one place, so waking one blocked caller is enough.
      room_.notify_one();
      // The job runs unlocked: callers can go on queueing during slow disk work, and a callback
      // that posts again does not lock a mutex its own thread already holds.
      lock.unlock();
      job();
      lock.lock();
    }
  }

  std::mutex mutex_;
  std::condition_variable work_, room_;
  std::deque<std::function<void()>> jobs_;
  std::thread thread_;
  bool stopping_ = false;
};

// Post stores the work in a std::function, so whatever the closure captures must be copyable.
template <class Work>
void RunOnFileWorker(Work work) {
  FileWorker::Instance().Post(std::move(work));
}

// Hands a finished result to its callback. An empty callback drops the result, though the file
// operation has been done by then. The closure owns both callback and result, so it may outlive
// the job when the dispatcher runs it later; it moves the result out and is therefore meant to be
// called once.
template <class Result, class Callback>
void Deliver(const FileUtility::Dispatcher& dispatch, Callback callback, Result result) {
  if (!callback) return;
  auto call = [callback = std::move(callback), result = std::move(result)]() mutable {
    callback(std::move(result));
  };
  if (dispatch) {
    dispatch(std::move(call));
  } else {
    call();
  }
}

}  // namespace

void FileUtility::SetBaseDirectory(TargetDirectory target, std::string path) {
  // Global has no base directory, so setting one is ignored, as is a value outside the
  // enumeration.
  if (!IsKnown(target) || target == TargetDirectory::Global) return;
  std::unique_lock lock(Bases().mutex);
  Bases().paths[static_cast<std::size_t>(target)] = std::move(path);
}

std::string FileUtility::GetBaseDirectory(TargetDirectory target) {
  if (!IsKnown(target)) return {};
  {
    std::shared_lock lock(Bases().mutex);
    const std::string& set = Bases().paths[static_cast<std::size_t>(target)];
    // The string is copied while the shared lock is held, because a concurrent SetBaseDirectory
    // could replace it right afterwards. The application is asked after the lock is released.
    if (!set.empty()) return set;
  }
  switch (target) {
    case TargetDirectory::DataPath:
      return Utility::Application::DataPath();
    case TargetDirectory::PersistentDataPath:
      return Utility::Application::PersistentDataPath();
    case TargetDirectory::Cache:
      return Utility::Application::TemporaryCachePath();
    case TargetDirectory::StreamingAssets:
      return Utility::Application::StreamingAssetsPath();
    // Reached for Global, which has no base and answers an empty string.
    default:
      return {};
  }
}

// Compares whole parts between slashes, so "a..b" passes and "a/../b" is refused: the parts are
// "a" from 0 to 1, then ".." from 2 to 4. A NUL is refused because the system calls would end the
// path there. An empty path passes and means the base directory itself.
bool FileUtility::IsSafeRelativePath(std::string_view relativePath) {
  if (relativePath.find('\0') != std::string_view::npos) return false;
  if (!relativePath.empty() && relativePath.front() == '/') return false;
  std::size_t start = 0;
  while (start <= relativePath.size()) {
    // Without a further slash, find answers npos and min turns it into the length; start then
    // becomes length + 1 and the loop ends after the last part.
    const std::size_t end = std::min(relativePath.find('/', start), relativePath.size());
    if (relativePath.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

std::string FileUtility::GetGlobalPathToFile(std::string_view relativeFilePath,
                                             TargetDirectory targetDirectory) {
  if (!IsKnown(targetDirectory)) {
    Exceptions::Throw(ArgumentOutOfRangeException(
        "targetDirectory",
        "Unknown target directory " + std::to_string(static_cast<int>(targetDirectory)) + "."));
    return {};
  }
  if (targetDirectory == TargetDirectory::Global) return std::string(relativeFilePath);
  const std::string base = GetBaseDirectory(targetDirectory);
  if (base.empty()) {
    Log::ErrorFormat("No base directory set for target directory {0}",
                     static_cast<int>(targetDirectory));
    return {};
  }
  return CheckedPathBelow(base, relativeFilePath);
}

std::string FileUtility::CheckedPathBelow(const std::string& base, std::string_view relativePath) {
  // The text check has to come before the join: CombinePath strips leading slashes from later
  // parts, so an absolute path would otherwise be quietly placed below the base instead of being
  // refused.
  if (!IsSafeRelativePath(relativePath)) {
    Log::ErrorFormat("Refusing path \"{0}\": it leaves its base directory",
                     std::string(relativePath));
    return {};
  }
  std::string combined = CombinePath({base, relativePath});
  if (!StaysInside(base, combined)) {
    Log::ErrorFormat("Refusing path \"{0}\": a link leads outside its base directory",
                     std::string(relativePath));
    return {};
  }
  return combined;
}

bool FileUtility::FileExists(std::string_view path, TargetDirectory target) {
  const std::string absolute = GetGlobalPathToFile(path, target);
  std::error_code error;
  // The overload with an error code answers false where the other would throw, for instance for a
  // folder that may not be searched. A link to a regular file counts as a file.
  return !absolute.empty() && fs::is_regular_file(absolute, error);
}

std::optional<std::string> FileUtility::ReadTextFile(std::string_view path,
                                                     TargetDirectory target) {
  return ReadWhole<std::string>(GetGlobalPathToFile(path, target));
}

std::optional<std::vector<std::uint8_t>> FileUtility::ReadBinaryFile(std::string_view path,
                                                                     TargetDirectory target) {
  return ReadWhole<std::vector<std::uint8_t>>(GetGlobalPathToFile(path, target));
}

namespace {

// Writes `bytes` as `name` in the held directory through a temporary file beside it, flushed
// before it is renamed over the destination. Nothing here follows a link: a link in the way
// is replaced, never written through.
bool WriteAtomicallyIn(const DirectoryHandle& directory, const std::string& name,
                       std::string_view bytes, const std::string& shownPath) {
  if (!directory.IsOpen()) {
    Log::ErrorFormat("Could not open the folder of \"{0}\": {1}", shownPath,
                     std::strerror(directory.error()));
    return false;
  }
  // Such names stand for no file; an empty one comes from a path that ends in a slash.
  if (name.empty() || name == "." || name == "..") return false;
  // The process id keeps processes apart and the counter keeps threads apart: the first write of
  // "a.txt" in process 4711 uses "a.txt.tmp.4711.0". O_EXCL makes the open fail rather than reuse
  // a name that is already there.
  static std::atomic<unsigned> counter{0};
  const std::string temporary =
      name + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
  const int fd = ::openat(directory.fd(), temporary.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    Log::ErrorFormat("Could not create \"{0}\": {1}", shownPath + ".tmp", std::strerror(errno));
    return false;
  }
  bool ok = true;
  const char* data = bytes.data();
  std::size_t left = bytes.size();
  while (ok && left > 0) {
    // write may take fewer bytes than offered. With 10 left and 4 written, the pointer moves on by
    // 4 and the loop offers the remaining 6. Empty input skips the loop and produces an empty
    // file.
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      Log::ErrorFormat("Could not write \"{0}\": {1}", shownPath, std::strerror(errno));
      ok = false;
      break;
    }
    data += written;
    left -= static_cast<std::size_t>(written);
  }
  // The flush must come before the rename, or a crash could leave the final name on a file whose
  // data never reached the disk.
  if (ok && ::fsync(fd) != 0) ok = false;
  // Closed on failure too, so the descriptor is not leaked; an error reported here also counts as
  // a failed write.
  if (::close(fd) != 0) ok = false;
  if (ok && ::renameat(directory.fd(), temporary.c_str(), directory.fd(), name.c_str()) != 0) {
    Log::ErrorFormat("Could not replace \"{0}\": {1}", shownPath, std::strerror(errno));
    ok = false;
  }
  // After a failure the temporary file is removed, and the destination keeps its former content.
  if (!ok) ::unlinkat(directory.fd(), temporary.c_str(), 0);
  return ok;
}

// Writes below the base of `target` (any but Global) through folders opened one by one from
// the base, so a folder swapped for a link after the path was checked cannot redirect it.
bool WriteBelowBase(std::string_view path, TargetDirectory target, std::string_view bytes) {
  // For a base directory other than Global this path serves as the check and in log messages; the
  // file itself is opened by folder and name below.
  const std::string absolute = WritablePath(path, target);
  if (absolute.empty()) return false;
  if (target == TargetDirectory::Global) return FileUtility::WriteFileAtomically(absolute, bytes);
  // "saves/slot1/a.json" splits into folder "saves/slot1" and name "a.json"; a path without a
  // slash has an empty folder.
  const std::size_t slash = path.rfind('/');
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : path.substr(0, slash);
  const std::string name(slash == std::string_view::npos ? path : path.substr(slash + 1));
  return WriteAtomicallyIn(
      DirectoryHandle::OpenBelow(FileUtility::GetBaseDirectory(target), folder), name, bytes,
      absolute);
}

}  // namespace

bool FileUtility::WriteFileAtomically(const std::string& absolutePath, std::string_view bytes) {
  if (absolutePath.empty()) return false;
  const fs::path file(absolutePath);
  return WriteAtomicallyIn(DirectoryHandle::Open(file.parent_path().string()),
                           file.filename().string(), bytes, absolutePath);
}

bool FileUtility::WriteTextFile(std::string_view path, std::string_view text,
                                TargetDirectory target) {
  return WriteBelowBase(path, target, text);
}

bool FileUtility::WriteBinaryFile(std::string_view path, const std::vector<std::uint8_t>& bytes,
                                  TargetDirectory target) {
  // Views the vector's memory as characters without copying; the view lasts just for this call.
  return WriteBelowBase(
      path, target, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool FileUtility::DeleteFile(std::string_view path, TargetDirectory target) {
  const std::string absolute = WritablePath(path, target);
  std::error_code error;
  // Folders are refused here and belong to DeleteDirectory. If the path is a link to a file,
  // remove takes away the link and leaves its target.
  if (absolute.empty() || !fs::is_regular_file(absolute, error)) return false;
  return fs::remove(absolute, error) && !error;
}

bool FileUtility::MoveFile(std::string_view from, std::string_view to, TargetDirectory target) {
  return MoveFile(from, target, to, target);
}

bool FileUtility::MoveFile(std::string_view from, TargetDirectory fromTarget, std::string_view to,
                           TargetDirectory toTarget) {
  // The source goes through WritablePath as well, because a move removes it: streaming assets can
  // be neither moved away nor replaced.
  const std::string source = WritablePath(from, fromTarget);
  const std::string destination = WritablePath(to, toTarget);
  std::error_code error;
  if (source.empty() || destination.empty() || !fs::is_regular_file(source, error)) return false;
  if (!EnsureParentDirectory(destination)) return false;
  fs::rename(source, destination, error);
  if (error == std::errc::cross_device_link) {
    // Different file systems: copy atomically, then drop the source.
    auto bytes = ReadWhole<std::string>(source);
    // The source is dropped after the copy is in place, so a failed read or write leaves it where
    // it was.
    if (!bytes || !WriteFileAtomically(destination, *bytes)) return false;
    error.clear();
    fs::remove(source, error);
  }
  return !error;
}

bool FileUtility::CreateDirectory(std::string_view path, TargetDirectory target) {
  const std::string absolute = WritablePath(path, target);
  if (absolute.empty()) return false;
  std::error_code error;
  fs::create_directories(absolute, error);
  // A folder that already exists counts as success; a file of that name does not.
  return !error && fs::is_directory(absolute, error);
}

bool FileUtility::DeleteDirectory(std::string_view path, TargetDirectory target) {
  const std::string absolute = WritablePath(path, target);
  if (absolute.empty()) return false;
  std::error_code error;
  // An empty path or "." resolves to the base itself. Comparing the resolved forms catches these
  // spellings, which a comparison of the strings would miss.
  if (target != TargetDirectory::Global &&
      fs::weakly_canonical(absolute, error) ==
          fs::weakly_canonical(GetBaseDirectory(target), error)) {
    Log::Error("Refusing to delete a base directory");
    return false;
  }
  // symlink_status looks at the entry itself, so a link to a folder is refused instead of being
  // treated as that folder.
  if (!fs::is_directory(fs::symlink_status(absolute, error))) return false;
  fs::remove_all(absolute, error);
  return !error;
}

bool FileUtility::DirectoryExists(std::string_view path, TargetDirectory target) {
  const std::string absolute = GetGlobalPathToFile(path, target);
  std::error_code error;
  return !absolute.empty() && fs::is_directory(absolute, error);
}

void FileUtility::ReadTextFileAsync(std::string path, TargetDirectory target,
                                    std::function<void(std::optional<std::string>)> callback,
                                    Dispatcher dispatch) {
  // The path is resolved when the job runs, not when it is queued, so a base directory changed in
  // between applies. The read finishes before Deliver is entered, which keeps disk work off the
  // dispatcher's thread.
  RunOnFileWorker([=, callback = std::move(callback), dispatch = std::move(dispatch)]() mutable {
    Deliver(dispatch, std::move(callback), ReadTextFile(path, target));
  });
}

void FileUtility::ReadBinaryFileAsync(
    std::string path, TargetDirectory target,
    std::function<void(std::optional<std::vector<std::uint8_t>>)> callback, Dispatcher dispatch) {
  RunOnFileWorker([=, callback = std::move(callback), dispatch = std::move(dispatch)]() mutable {
    Deliver(dispatch, std::move(callback), ReadBinaryFile(path, target));
  });
}

void FileUtility::WriteTextFileAsync(std::string path, std::string text, TargetDirectory target,
                                     std::function<void(bool)> callback, Dispatcher dispatch) {
  // Path and text are moved into the job, so the caller need not keep its own buffers alive until
  // the write happens.
  RunOnFileWorker([path = std::move(path), text = std::move(text), target,
                   callback = std::move(callback), dispatch = std::move(dispatch)]() mutable {
    Deliver(dispatch, std::move(callback), WriteTextFile(path, text, target));
  });
}

void FileUtility::WriteBinaryFileAsync(std::string path, std::vector<std::uint8_t> bytes,
                                       TargetDirectory target, std::function<void(bool)> callback,
                                       Dispatcher dispatch) {
  RunOnFileWorker([path = std::move(path), bytes = std::move(bytes), target,
                   callback = std::move(callback), dispatch = std::move(dispatch)]() mutable {
    Deliver(dispatch, std::move(callback), WriteBinaryFile(path, bytes, target));
  });
}

void FileUtility::StopAsyncWork() { FileWorker::Instance().Stop(); }

std::string FileUtility::CombinePath(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view part : parts) {
    // True until something has been written, not just for the first list element: {"", "/b"} keeps
    // its slash and gives "/b".
    const bool first = out.empty();
    while (!first && !part.empty() && part.front() == '/') part.remove_prefix(1);
    while (part.size() > 1 && part.back() == '/') part.remove_suffix(1);
    if (part.empty() || (!first && part == "/")) continue;
    // The root is the one result that ends in a slash, so {"/", "b"} becomes "/b" and not "//b".
    if (!first && out.back() != '/') out.push_back('/');
    out.append(part);
  }
  return out;
}

std::string FileUtility::CombinePath(const std::vector<std::string>& parts) {
  std::string out;
  // Feeding the result back in as the first part gives the same outcome as one call with the whole
  // list; the empty start value is skipped.
  for (const std::string& part : parts) out = CombinePath({out, part});
  return out;
}

}  // namespace Talvane
