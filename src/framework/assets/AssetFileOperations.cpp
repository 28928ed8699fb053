/*
 * Carries out the cache's disk work with POSIX calls and std::filesystem, reporting failures
 * through return values and error codes. Callers build a crash-safe replacement from two steps:
 * WriteFileDurably puts flushed bytes under a temporary name, then Rename moves them over the
 * final one. The remaining methods serve clean-up and expiry: listing files, reading and setting
 * access times, and removing files and emptied folders. The class holds no state, so one shared
 * instance serves as the default for its users.
 */
#include "framework/assets/AssetFileOperations.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace Talvane::Assets {

namespace fs = std::filesystem;

// The base class answers from the real disk, so an implementation that keeps its files elsewhere
// has to override this. Folders and failed look-ups both count as 0, which callers cannot tell
// from an empty file.
std::uint64_t IAssetFileOperations::FileSize(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::uint64_t>(status.st_size);
}

std::shared_ptr<DiskFileOperations> DiskFileOperations::Shared() {
  static const auto shared = std::make_shared<DiskFileOperations>();
  return shared;
}

bool DiskFileOperations::FileExists(const std::string& path) {
  std::error_code error;
  return !path.empty() && fs::is_regular_file(path, error);
}

// An existing empty file gives an empty string; only a failed open or read gives nullopt.
std::optional<std::string> DiskFileOperations::ReadFile(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::string bytes;
  struct stat status {};
  if (::fstat(fd, &status) == 0 && status.st_size > 0) {
    // The size is only a hint to avoid regrowth; the loop below reads until the end of the file,
    // whatever its length turns out to be.
    bytes.reserve(static_cast<std::size_t>(status.st_size));
  }
  char buffer[16384];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the call before any data arrived, so the read is simply repeated.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      ::close(fd);
      return std::nullopt;
    }
    if (got == 0) break;
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return bytes;
}

bool DiskFileOperations::WriteFileDurably(const std::string& path, std::string_view bytes,
                                          int& error) {
  error = 0;
  std::error_code directoryError;
  // A failure here is not reported by itself: the open below then fails and supplies the errno.
  fs::create_directories(fs::path(path).parent_path(), directoryError);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = errno;
    return false;
  }
  // One write may take fewer bytes than offered: of 10 bytes it may accept 6, and the next round
  // offers the remaining 4.
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      // A write that accepts nothing sets no errno, so EIO stands in; without the break the loop
      // could spin forever.
      error = written < 0 ? errno : EIO;
      break;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  // The descriptor is closed on every path, but a close error is kept only if nothing failed
  // earlier, so callers see the first cause.
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

bool DiskFileOperations::Rename(const std::string& from, const std::string& to) {
  // On POSIX the replacement is atomic: a reader of the target name finds either the old file or
  // the new one.
  return ::rename(from.c_str(), to.c_str()) == 0;
}

bool DiskFileOperations::Remove(const std::string& path) {
  return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

void DiskFileOperations::RemoveEmptyParents(const std::string& path, const std::string& stopAt) {
  const fs::path stop = fs::path(stopAt).lexically_normal();
  fs::path directory = fs::path(path).lexically_normal().parent_path();
  std::error_code error;
  // With path "/d/c/x/f" and stopAt "/d/c", "/d/c/x" is removed if empty and the climb ends at
  // "/d/c". The length test also ends it when stopAt has a trailing slash and so never compares
  // equal.
  while (!directory.empty() && directory != stop &&
         directory.native().size() > stop.native().size()) {
    if (!fs::is_empty(directory, error) || error) return;
    if (!fs::remove(directory, error)) return;
    directory = directory.parent_path();
  }
}

bool DiskFileOperations::SetAccessTime(const std::string& path, TimePoint time) {
  const auto since = time.time_since_epoch();
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since);
  // Only the part beyond whole seconds goes here: 1.5 s after the epoch becomes 1 s and 500000000
  // ns.
  const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since - seconds);
  struct timespec times[2];
  times[0].tv_sec = static_cast<time_t>(seconds.count());
  times[0].tv_nsec = static_cast<long>(nanoseconds.count());
  times[1].tv_sec = 0;
  times[1].tv_nsec = UTIME_OMIT;  // the data did not change
  return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::optional<IAssetFileOperations::TimePoint> DiskFileOperations::AccessTime(
    const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return std::nullopt;
  return TimePoint(std::chrono::duration_cast<TimePoint::duration>(
      std::chrono::seconds(status.st_atim.tv_sec) +
      std::chrono::nanoseconds(status.st_atim.tv_nsec)));
}

std::vector<std::string> DiskFileOperations::ListFiles(const std::string& root) {
  std::vector<std::string> files;
  std::error_code error;
  if (!fs::is_directory(root, error)) return files;
  // Links are not followed: nothing outside the cache is ever listed (and so deleted).
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
  for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
    // is_regular_file follows links, so a link to a file would pass the first test; the second one
    // drops it.
    if (it->is_regular_file(error) && !it->is_symlink(error)) files.push_back(it->path().string());
  }
  return files;
}

}  // namespace Talvane::Assets
