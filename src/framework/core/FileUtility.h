// FileUtility: the framework's file access by a path relative to one of its base directories.
// A relative path can never leave its base directory (no "..", no absolute path, no symbolic
// link pointing outside), and every write goes to a temporary file that is renamed into place,
// so a crash leaves either the old or the new file, never a torn one.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Talvane {

// Base directory of a relative path.
enum class TargetDirectory {
  Global = 0,              // the path is absolute and used as it is
  DataPath = 1,            // the application's data directory
  PersistentDataPath = 2,  // data kept between runs
  Cache = 3,               // temporary cache directory
  StreamingAssets = 4,     // read-only files shipped with the application
};

class FileUtility {
 public:
  static constexpr std::string_view kFileProtocol = "file://";

  // The base directories are the application's (Utility::Application); a directory set here
  // takes their place (tools, tests). An empty path returns to the application's.
  static void SetBaseDirectory(TargetDirectory target, std::string path);
  static std::string GetBaseDirectory(TargetDirectory target);

  // The absolute path of `relativeFilePath` under `targetDirectory`; `Global` answers the path
  // unchanged. A path that would leave its base directory is logged and answers "". A value
  // outside the enumeration is reported through the exception policy ("targetDirectory").
  static std::string GetGlobalPathToFile(std::string_view relativeFilePath,
                                         TargetDirectory targetDirectory);

  static bool FileExists(std::string_view path, TargetDirectory target);
  static std::optional<std::string> ReadTextFile(std::string_view path, TargetDirectory target);
  static std::optional<std::vector<std::uint8_t>> ReadBinaryFile(std::string_view path,
                                                                 TargetDirectory target);
  // Creates missing parent directories. StreamingAssets is read-only and refuses writes.
  static bool WriteTextFile(std::string_view path, std::string_view text, TargetDirectory target);
  static bool WriteBinaryFile(std::string_view path, const std::vector<std::uint8_t>& bytes,
                              TargetDirectory target);
  static bool DeleteFile(std::string_view path, TargetDirectory target);
  // Replaces an existing destination file.
  static bool MoveFile(std::string_view from, std::string_view to, TargetDirectory target);
  static bool MoveFile(std::string_view from, TargetDirectory fromTarget, std::string_view to,
                       TargetDirectory toTarget);
  static bool CreateDirectory(std::string_view path, TargetDirectory target);
  // Deletes the directory with everything in it; refuses the base directory itself.
  static bool DeleteDirectory(std::string_view path, TargetDirectory target);
  static bool DirectoryExists(std::string_view path, TargetDirectory target);

  // Asynchronous forms: the work runs on the file operations' one worker thread, in the order
  // asked, and the callback receives the result through `dispatch` (by default on the worker
  // thread itself; the framework passes its main-thread queue). While 256 operations wait, a
  // caller waits for room.
  using Dispatcher = std::function<void(std::function<void()>)>;
  static void ReadTextFileAsync(std::string path, TargetDirectory target,
                                std::function<void(std::optional<std::string>)> callback,
                                Dispatcher dispatch = {});
  static void ReadBinaryFileAsync(
      std::string path, TargetDirectory target,
      std::function<void(std::optional<std::vector<std::uint8_t>>)> callback,
      Dispatcher dispatch = {});
  static void WriteTextFileAsync(std::string path, std::string text, TargetDirectory target,
                                 std::function<void(bool)> callback, Dispatcher dispatch = {});
  static void WriteBinaryFileAsync(std::string path, std::vector<std::uint8_t> bytes,
                                   TargetDirectory target, std::function<void(bool)> callback,
                                   Dispatcher dispatch = {});

  // Finishes the operations already asked for and joins their worker (the framework's
  // deinitialisation, and the end of the process, call it); a later operation starts it again.
  static void StopAsyncWork();

  // Joins parts with single "/" separators ("a/", "/b", "c" -> "a/b/c"); empty parts are skipped
  // and a leading "/" of the first part is kept.
  static std::string CombinePath(std::initializer_list<std::string_view> parts);
  static std::string CombinePath(const std::vector<std::string>& parts);

  // Whether `relativePath` stays inside its base: not absolute, no ".." part, no NUL byte.
  static bool IsSafeRelativePath(std::string_view relativePath);
  // `relativePath` joined to `base`, or empty (with the error line of a refused path) when it
  // would leave `base` by name or through a link.
  static std::string CheckedPathBelow(const std::string& base, std::string_view relativePath);

  // Writes `bytes` to `absolutePath` through a temporary file in the same directory, flushed to
  // disk before it is renamed over the destination. Used by the helpers above and the download.
  static bool WriteFileAtomically(const std::string& absolutePath, std::string_view bytes);
};

}  // namespace Talvane
