/*
 * Reads an archive of named files into an AssetBundle a slice at a time, keeps the loaded bundles
 * in one process-wide list, and writes the same format. AssetBundleLoad::Step is to be called
 * until it returns true: it parses the header once, copies entries into files_, then builds the
 * bundle and registers it. offset_ is the reading position shared by ReadHeader, Step and
 * Progress; lengths are checked before it moves, so it stays within the archive. The mutex guards
 * the list, not the bundles' contents.
 */
#include "framework/assets/AssetBundle.h"

#include <algorithm>
#include <mutex>

#include "framework/core/FileUtility.h"

namespace Talvane::Assets {

namespace {

constexpr std::string_view kSignature = "RPBNDL01";
constexpr std::uint32_t kMaxEntries = 65536;

struct LoadedBundles {
  std::mutex mutex;
  std::vector<std::shared_ptr<AssetBundle>> bundles;
};

LoadedBundles& Loaded() {
  static LoadedBundles loaded;
  return loaded;
}

// Low byte first, as the reader expects: 0x0105 is written as 05 01.
void PutU16(std::string& out, std::uint16_t value) {
  out.push_back(static_cast<char>(value & 0xFF));
  out.push_back(static_cast<char>(value >> 8));
}

void PutU32(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8)
    out.push_back(static_cast<char>((value >> shift) & 0xFF));
}

}  // namespace

bool AssetBundle::Contains(std::string_view path) const {
  return files_.find(path) != files_.end();
}

// The pointer leads into the bundle's own map, so the caller must keep the bundle alive while
// using it.
const std::string* AssetBundle::LoadAsset(std::string_view path) const {
  auto it = files_.find(path);
  return it == files_.end() ? nullptr : &it->second;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
  std::vector<std::string> names;
  for (const auto& [path, bytes] : files_) names.push_back(path);
  return names;
}

// Takes the bundle off the list: it lives on while someone else holds a shared_ptr, and otherwise
// is destroyed within this call.
void AssetBundle::Unload() {
  auto& loaded = Loaded();
  std::lock_guard lock(loaded.mutex);
  std::erase_if(loaded.bundles,
                [this](const std::shared_ptr<AssetBundle>& b) { return b.get() == this; });
}

bool AssetBundle::IsLoaded() const {
  auto& loaded = Loaded();
  std::lock_guard lock(loaded.mutex);
  return std::any_of(loaded.bundles.begin(), loaded.bundles.end(),
                     [this](const std::shared_ptr<AssetBundle>& b) { return b.get() == this; });
}

std::shared_ptr<AssetBundle> AssetBundle::FindLoaded(std::string_view name) {
  auto& loaded = Loaded();
  std::lock_guard lock(loaded.mutex);
  for (const auto& bundle : loaded.bundles) {
    if (bundle->name() == name) return bundle;
  }
  return nullptr;
}

// Returns a copy, so the caller can loop without the lock while others register or unload.
std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles() {
  auto& loaded = Loaded();
  std::lock_guard lock(loaded.mutex);
  return loaded.bundles;
}

bool AssetBundle::Register(const std::shared_ptr<AssetBundle>& bundle) {
  if (!bundle) return false;
  auto& loaded = Loaded();
  std::lock_guard lock(loaded.mutex);
  // Name check and insertion share one lock, so two loads of the same name cannot both succeed.
  for (const auto& other : loaded.bundles) {
    if (other->name() == bundle->name()) return false;
  }
  loaded.bundles.push_back(bundle);
  return true;
}

// Returns true because Step's result means finished, not successful; error_ tells the two apart.
bool AssetBundleLoad::Fail(std::string error) {
  error_ = std::move(error);
  done_ = true;
  files_.clear();
  archive_.clear();
  return true;
}

bool AssetBundleLoad::ReadHeader() {
  if (archive_.size() < kSignature.size() + 2 ||
      std::string_view(archive_).substr(0, kSignature.size()) != kSignature) {
    return false;
  }
  auto byte = [this](std::size_t at) {
    // char may be signed, and without the unsigned char step 0xFF would widen to 0xFFFFFFFF.
    return static_cast<std::uint32_t>(static_cast<unsigned char>(archive_[at]));
  };
  offset_ = kSignature.size();
  const std::uint32_t nameLength = byte(offset_) | byte(offset_ + 1) << 8;
  offset_ += 2;
  // The 4 covers the entry count after the name. Subtracting offset_ from the size cannot wrap,
  // since the check above keeps it within the archive.
  if (nameLength == 0 || nameLength > 255 || archive_.size() - offset_ < nameLength + 4u)
    return false;
  name_ = archive_.substr(offset_, nameLength);
  offset_ += nameLength;
  remainingEntries_ =
      byte(offset_) | byte(offset_ + 1) << 8 | byte(offset_ + 2) << 16 | byte(offset_ + 3) << 24;
  offset_ += 4;
  return remainingEntries_ <= kMaxEntries;
}

bool AssetBundleLoad::Step(std::size_t budget) {
  if (done_) return true;
  if (!headerRead_) {
    if (!ReadHeader()) return Fail("not a bundle archive");
    headerRead_ = true;
  }
  auto byte = [this](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(archive_[at]));
  };
  // A budget of 0 counts as 1, so a call still makes progress.
  std::size_t left = std::max<std::size_t>(budget, 1);
  while (remainingEntries_ > 0 && left > 0) {
    if (!inEntry_) {
      if (archive_.size() - offset_ < 2) return Fail("truncated bundle archive");
      const std::uint32_t pathLength = byte(offset_) | byte(offset_ + 1) << 8;
      offset_ += 2;
      if (archive_.size() - offset_ < pathLength + 4u) return Fail("truncated bundle archive");
      entryPath_ = archive_.substr(offset_, pathLength);
      offset_ += pathLength;
      if (entryPath_.empty() || !FileUtility::IsSafeRelativePath(entryPath_)) {
        return Fail("bad file path in bundle archive");
      }
      if (files_.contains(entryPath_)) return Fail("repeated file path in bundle archive");
      entryRemaining_ = byte(offset_) | byte(offset_ + 1) << 8 | byte(offset_ + 2) << 16 |
                        byte(offset_ + 3) << 24;
      offset_ += 4;
      // Checked before the reserve, so a false length fails here instead of causing a huge
      // allocation.
      if (archive_.size() - offset_ < entryRemaining_) return Fail("truncated bundle archive");
      entryData_.clear();
      entryData_.reserve(entryRemaining_);
      inEntry_ = true;
      left -= std::min<std::size_t>(left, 6 + pathLength);
    }
    // If the entry's header used up the budget, one byte is still copied. An empty file gives a
    // chunk of 0 and is finished at once.
    const std::size_t chunk =
        std::min<std::size_t>(entryRemaining_, std::max<std::size_t>(left, 1));
    entryData_.append(archive_, offset_, chunk);
    offset_ += chunk;
    entryRemaining_ -= static_cast<std::uint32_t>(chunk);
    left -= std::min(left, chunk);
    if (entryRemaining_ == 0) {
      files_.emplace(std::move(entryPath_), std::move(entryData_));
      entryPath_.clear();
      entryData_.clear();
      inEntry_ = false;
      --remainingEntries_;
    }
  }
  if (remainingEntries_ > 0) return false;
  if (offset_ != archive_.size()) return Fail("bytes after the last file of a bundle archive");
  auto bundle = std::make_shared<AssetBundle>(std::move(name_), std::move(files_));
  archive_.clear();
  done_ = true;
  // A name already on the list ends the load with error_ set and bundle_ not assigned.
  if (!AssetBundle::Register(bundle)) {
    error_ = "a bundle named \"" + bundle->name() + "\" is loaded already";
    return true;
  }
  bundle_ = std::move(bundle);
  return true;
}

float AssetBundleLoad::Progress() const {
  // Checked first, as a finished load has cleared archive_ and would otherwise report 0.
  if (done_) return 1.f;
  if (archive_.empty()) return 0.f;
  return static_cast<float>(static_cast<double>(offset_) / static_cast<double>(archive_.size()));
}

// The name "ab" and one file "x" holding "hi" take 8 + 2 + 2 + 4 + 2 + 1 + 4 + 2 = 25 bytes. The
// caller must keep to the reader's limits, such as a name of 1 to 255 bytes.
std::string WriteBundleArchive(std::string_view name,
                               const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out(kSignature);
  PutU16(out, static_cast<std::uint16_t>(name.size()));
  out.append(name);
  PutU32(out, static_cast<std::uint32_t>(files.size()));
  for (const auto& [path, bytes] : files) {
    PutU16(out, static_cast<std::uint16_t>(path.size()));
    out.append(path);
    PutU32(out, static_cast<std::uint32_t>(bytes.size()));
    out.append(bytes);
  }
  return out;
}

}  // namespace Talvane::Assets
