#pragma once
// Our stand-in for an engine asset bundle: an archive of content files with a name, loaded
// over several frames, and known by that name while it stays loaded.
//
// Archive format (all integers little-endian):
//   "RPBNDL01"                      8-byte signature
//   u16 nameLength, name            the bundle's name, UTF-8, 1..255 bytes
//   u32 entryCount                  at most 65536
//   entryCount times:
//     u16 pathLength, path          a relative path inside the bundle, no "..", unique
//     u32 size, bytes               the file's contents
// Nothing may follow the last entry.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Talvane::Assets {

class AssetBundle {
 public:
  using Files = std::map<std::string, std::string, std::less<>>;

  AssetBundle(std::string name, Files files) : name_(std::move(name)), files_(std::move(files)) {}

  const std::string& name() const { return name_; }
  bool Contains(std::string_view path) const;
  // The file's contents; null when the bundle has no such file.
  const std::string* LoadAsset(std::string_view path) const;
  std::vector<std::string> GetAllAssetNames() const;
  // Releases the bundle: its name can be loaded again. A loaded bundle stays loaded until then.
  void Unload();
  bool IsLoaded() const;

  // The loaded bundle with that name, or null.
  static std::shared_ptr<AssetBundle> FindLoaded(std::string_view name);
  static std::vector<std::shared_ptr<AssetBundle>> GetAllLoadedAssetBundles();
  // Adds it to the loaded ones; false when that name is taken already.
  static bool Register(const std::shared_ptr<AssetBundle>& bundle);

 private:
  std::string name_;
  Files files_;
};

// Reads an archive a slice at a time (Step), so a large bundle does not stall a frame.
class AssetBundleLoad {
 public:
  static constexpr std::size_t kBytesPerStep = 256 * 1024;

  explicit AssetBundleLoad(std::string archive) : archive_(std::move(archive)) {}

  // Reads entries until about `budget` bytes were consumed; answers IsDone().
  bool Step(std::size_t budget = kBytesPerStep);
  bool IsDone() const { return done_; }
  float Progress() const;
  // When done: the loaded and registered bundle, or null with Error() saying why.
  const std::shared_ptr<AssetBundle>& Bundle() const { return bundle_; }
  const std::string& Error() const { return error_; }

 private:
  bool Fail(std::string error);
  bool ReadHeader();

  std::string archive_;
  std::size_t offset_ = 0;
  bool headerRead_ = false;
  std::uint32_t remainingEntries_ = 0;
  // The entry being read: large files are copied over several steps.
  bool inEntry_ = false;
  std::string entryPath_;
  std::uint32_t entryRemaining_ = 0;
  std::string entryData_;
  std::string name_;
  AssetBundle::Files files_;
  bool done_ = false;
  std::shared_ptr<AssetBundle> bundle_;
  std::string error_;
};

// An archive in the format above.
std::string WriteBundleArchive(std::string_view name,
                               const std::vector<std::pair<std::string, std::string>>& files);

}  // namespace Talvane::Assets
