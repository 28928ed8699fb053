/*
 * Keeps a second process out of a data folder with an advisory write lock, and ties that lock to
 * an open descriptor owned by a movable object. Acquire opens the file, locks it and only then
 * writes the process number; a failure to open or lock gives an empty object and a reason.
 */
#include "DataFolderLock.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace rampline::cli {

namespace {

// A length of zero reaches to the end of the file however it grows.
struct flock WholeFile(short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = 0;
  lock.l_len = 0;
  return lock;
}

}  // namespace

DataFolderLock DataFolderLock::Acquire(const std::filesystem::path& dataDir, std::string& error) {
  const std::filesystem::path file = dataDir / kFileName;
  // A link in the lock's place is refused rather than followed out of the folder.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot be locked ('" + file.string() + "': " + std::strerror(errno) + ")";
    return {};
  }
  struct flock lock = WholeFile(F_WRLCK);
  // F_SETLK fails at once instead of waiting for the holder.
  if (::fcntl(fd, F_SETLK, &lock) != 0) {
    // Saved because the F_GETLK call below may overwrite errno.
    const int failure = errno;
    struct flock holder = WholeFile(F_WRLCK);
    // The holder may let go between the two calls; the type then comes back as F_UNLCK and there
    // is no process to name.
    if ((failure == EACCES || failure == EAGAIN) && ::fcntl(fd, F_GETLK, &holder) == 0 &&
        holder.l_type != F_UNLCK) {
      error = "in use by process " + std::to_string(holder.l_pid);
    } else if (failure == EACCES || failure == EAGAIN) {
      error = "in use by another process";
    } else {
      error = "cannot be locked ('" + file.string() + "': " + std::strerror(failure) + ")";
    }
    ::close(fd);
    return {};
  }
  // The holder's number, for a person looking at the folder.
  const std::string pid = std::to_string(::getpid()) + "\n";
  // Emptied only under the lock; doing it earlier would wipe the running holder's number.
  if (::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::write(fd, pid.data(), pid.size());
  }
  return DataFolderLock(fd);
}

DataFolderLock::DataFolderLock(DataFolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)) {}

DataFolderLock& DataFolderLock::operator=(DataFolderLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

DataFolderLock::~DataFolderLock() {
  // Closing releases the lock. The system drops a process's record locks when it closes any
  // descriptor of the file, so nothing else in the process may open and close this file meanwhile.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace rampline::cli
