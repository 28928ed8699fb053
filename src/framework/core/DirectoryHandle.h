#pragma once
// An open directory that writes go through by name (openat, renameat, unlinkat). Held for the
// length of a write, it pins the folder itself: swapping the folder for a symbolic link while
// the write runs cannot send the bytes anywhere else.
#include <string>
#include <string_view>

namespace Talvane {

class DirectoryHandle {
 public:
  DirectoryHandle() = default;
  ~DirectoryHandle();
  DirectoryHandle(DirectoryHandle&& other) noexcept;
  DirectoryHandle& operator=(DirectoryHandle&& other) noexcept;
  DirectoryHandle(const DirectoryHandle&) = delete;
  DirectoryHandle& operator=(const DirectoryHandle&) = delete;

  // `base` as it is named (links in it are its owner's choice), then each folder of
  // `relative` below it without following any link, made when missing.
  static DirectoryHandle OpenBelow(const std::string& base, std::string_view relative);
  // The directory at `absolute`, made (with its parents) when missing.
  static DirectoryHandle Open(const std::string& absolute);

  bool IsOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // The errno of the failed open.
  int error() const { return error_; }

 private:
  int fd_ = -1;
  int error_ = 0;
};

}  // namespace Talvane
