#pragma once
// One game process per data folder: two on one folder would corrupt each other's cache and
// records. The lock is a POSIX record lock on "rampline.lock" in the folder, held while the
// process lives (the system drops it when the process ends, however it ends). The `prefs`
// command takes no lock: the preference store's own locking serves it.
#include <filesystem>
#include <string>
#include <sys/types.h>

namespace rampline::cli {

class DataFolderLock {
 public:
  static constexpr const char* kFileName = "rampline.lock";

  // Takes the lock on `dataDir`. On failure, `error` says why: "in use by process N" when
  // another process holds it.
  static DataFolderLock Acquire(const std::filesystem::path& dataDir, std::string& error);

  DataFolderLock() = default;
  DataFolderLock(DataFolderLock&& other) noexcept;
  DataFolderLock& operator=(DataFolderLock&& other) noexcept;
  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;
  ~DataFolderLock();

  bool Held() const { return fd_ >= 0; }

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace rampline::cli
