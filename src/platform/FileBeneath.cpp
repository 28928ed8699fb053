/*
 * Opens a file by walking its relative path one folder at a time, each part opened relative to the
 * descriptor of the folder before it and with links refused. Holding descriptors means that a
 * folder swapped after its step does not redirect the rest of the walk. The caller receives a
 * descriptor it must close, or -1 with an error.
 */
#include "platform/FileBeneath.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace rampline::platform {
namespace {

// ELOOP: the last part is a link under O_NOFOLLOW; ENOTDIR: a link or a file where a
// folder should be.
bool IsLinkInTheWay(int error) { return error == ELOOP || error == ENOTDIR || error == EMLINK; }

// A refused link reports the bare path; another error adds the system's text, as in "/data/x:
// Permission denied".
OpenedBeneath Failure(int error, const std::string& what) {
  OpenedBeneath out;
  out.refusedLink = IsLinkInTheWay(error);
  out.error = out.refusedLink ? what : what + ": " + std::strerror(error);
  return out;
}

}  // namespace

OpenedBeneath OpenBeneath(const std::filesystem::path& base, const std::filesystem::path& relative,
                          BeneathMode mode) {
  std::vector<std::string> parts;
  // relative_path() drops a leading root, so "/a/b" is walked as "a/b" beneath the base.
  for (const auto& part : relative.relative_path()) {
    const std::string name = part.string();
    if (name.empty() || name == ".") continue;
    // The whole path is checked before anything is opened or created.
    if (name == "..") return Failure(EINVAL, relative.string());
    parts.push_back(name);
  }
  if (parts.empty()) return Failure(EINVAL, relative.string());
  int dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir < 0 && errno == ENOENT && mode != BeneathMode::Read) {
    std::error_code ignored;
    std::filesystem::create_directories(base, ignored);
    dir = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  }
  if (dir < 0) return Failure(errno, base.string());
  std::string walked = base.string();
  for (std::size_t i = 0; i + 1 < parts.size(); ++i) {
    walked += "/" + parts[i];
    // EEXIST is accepted whatever the existing entry is; the openat below decides whether it is a
    // real folder.
    if (mode != BeneathMode::Read && ::mkdirat(dir, parts[i].c_str(), 0755) != 0 &&
        errno != EEXIST) {
      const int error = errno;
      ::close(dir);
      return Failure(error, walked);
    }
    const int next =
        ::openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Saved first because close may overwrite errno.
    const int error = errno;
    ::close(dir);
    if (next < 0) return Failure(error, walked);
    dir = next;
  }
  walked += "/" + parts.back();
  int flags = O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK;  // non-blocking: a FIFO must not hang us
  switch (mode) {
    case BeneathMode::Append:
      flags |= O_WRONLY | O_APPEND | O_CREAT;
      break;
    case BeneathMode::Replace:
      // O_TRUNC is left out on purpose: emptying waits until fstat has shown a regular file.
      flags |= O_WRONLY | O_CREAT;
      break;
    case BeneathMode::Read:
      flags |= O_RDONLY;
      break;
  }
  const int fd = ::openat(dir, parts.back().c_str(), flags, 0644);
  const int error = errno;
  ::close(dir);
  if (fd < 0) return Failure(error, walked);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    // ENOTDIR makes Failure report a FIFO, device or folder as something in the way, like a link.
    return Failure(ENOTDIR, walked);
  }
  if (mode == BeneathMode::Replace && ::ftruncate(fd, 0) != 0) {
    const int truncateError = errno;
    ::close(fd);
    return Failure(truncateError, walked);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  OpenedBeneath out;
  out.fd = fd;
  return out;
}

}  // namespace rampline::platform
