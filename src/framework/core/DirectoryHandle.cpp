/*
 * Opens directories as owned descriptors, creating missing folders on the way. OpenBelow descends
 * one path part at a time relative to the parent's descriptor, so each step stays tied to the
 * folder already opened. Failure gives a closed handle with the errno value kept.
 */
#include "framework/core/DirectoryHandle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

namespace Talvane {
namespace {

constexpr int kDirectoryFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

}  // namespace

DirectoryHandle::~DirectoryHandle() {
  if (fd_ >= 0) ::close(fd_);
}

// The source is left at -1, so only one handle closes the descriptor.
DirectoryHandle::DirectoryHandle(DirectoryHandle&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), error_(other.error_) {}

DirectoryHandle& DirectoryHandle::operator=(DirectoryHandle&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    error_ = other.error_;
  }
  return *this;
}

DirectoryHandle DirectoryHandle::Open(const std::string& absolute) {
  DirectoryHandle handle;
  std::error_code ignored;
  // The result is ignored because the open below reports a directory that could not be created.
  std::filesystem::create_directories(absolute, ignored);
  handle.fd_ = ::open(absolute.empty() ? "." : absolute.c_str(), kDirectoryFlags);
  if (handle.fd_ < 0) handle.error_ = errno;
  return handle;
}

DirectoryHandle DirectoryHandle::OpenBelow(const std::string& base, std::string_view relative) {
  DirectoryHandle handle = Open(base);
  std::size_t start = 0;
  while (handle.IsOpen() && start < relative.size()) {
    std::size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    const std::string part(relative.substr(start, end - start));
    start = end + 1;
    // Skips empty parts, so "a//b/" opens a, then b.
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      handle = DirectoryHandle();
      handle.error_ = EACCES;
      break;
    }
    // An existing entry is fine here; openat then checks that it is a directory.
    if (::mkdirat(handle.fd_, part.c_str(), 0755) != 0 && errno != EEXIST) {
      const int code = errno;
      handle = DirectoryHandle();
      handle.error_ = code;
      break;
    }
    // O_NOFOLLOW: a link in place of the folder is refused (ELOOP), never entered.
    const int next = ::openat(handle.fd_, part.c_str(), kDirectoryFlags | O_NOFOLLOW);
    // Saved first, since closing the parent on the next line may overwrite errno.
    const int code = errno;
    handle = DirectoryHandle();
    handle.fd_ = next;
    if (next < 0) handle.error_ = code;
  }
  return handle;
}

}  // namespace Talvane
