#pragma once
// Every change the assets cache makes on disk goes through here, so tests can stop the
// write sequence at any step (a crash) and restart on what is left. Paths are absolute.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Talvane::Assets {

class IAssetFileOperations {
 public:
  using TimePoint = std::chrono::system_clock::time_point;
  virtual ~IAssetFileOperations() = default;

  virtual bool FileExists(const std::string& path) = 0;
  virtual std::optional<std::string> ReadFile(const std::string& path) = 0;
  // Writes and flushes `bytes` to disk before answering; on failure nothing is left at `path`
  // and `error` holds the errno.
  virtual bool WriteFileDurably(const std::string& path, std::string_view bytes, int& error) = 0;
  // Replaces an existing `to`.
  virtual bool Rename(const std::string& from, const std::string& to) = 0;
  // True when the file is gone (also when it never existed).
  virtual bool Remove(const std::string& path) = 0;
  // Removes `path`'s parent and its parents while they are empty, never `stopAt` itself.
  virtual void RemoveEmptyParents(const std::string& path, const std::string& stopAt) = 0;
  virtual bool SetAccessTime(const std::string& path, TimePoint time) = 0;
  virtual std::optional<TimePoint> AccessTime(const std::string& path) = 0;
  // Regular files below `root`, at any depth, in no particular order.
  virtual std::vector<std::string> ListFiles(const std::string& root) = 0;
  // The size of a regular file in bytes; 0 when there is none.
  virtual std::uint64_t FileSize(const std::string& path);
};

// The real file system.
class DiskFileOperations : public IAssetFileOperations {
 public:
  static std::shared_ptr<DiskFileOperations> Shared();

  bool FileExists(const std::string& path) override;
  std::optional<std::string> ReadFile(const std::string& path) override;
  bool WriteFileDurably(const std::string& path, std::string_view bytes, int& error) override;
  bool Rename(const std::string& from, const std::string& to) override;
  bool Remove(const std::string& path) override;
  void RemoveEmptyParents(const std::string& path, const std::string& stopAt) override;
  bool SetAccessTime(const std::string& path, TimePoint time) override;
  std::optional<TimePoint> AccessTime(const std::string& path) override;
  std::vector<std::string> ListFiles(const std::string& root) override;
};

}  // namespace Talvane::Assets
