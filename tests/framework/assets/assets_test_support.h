#pragma once
// Small worlds for the assets tests: a private data directory (persistent data and
// streaming assets), a service started on a "CoreAssets" node given as JSON with a fake
// clock, a file-operations seam that can stop at any step, log capture, and pictures.
#include <gtest/gtest.h>
#include <stb_image_write.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineLog.h"
#include "framework/assets/AssetFileOperations.h"
#include "framework/assets/AssetsService.h"
#include "framework/core/Config.h"
#include "framework/core/Exceptions.h"
#include "framework/core/FileUtility.h"
#include "framework/core/JsonSerialization.h"
#include "framework/core/ThreadUtility.h"
#include "support/LogCapture.h"

namespace Talvane::Assets::testing {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using TimePoint = std::chrono::system_clock::time_point;

using rampline::testing::LogCapture;

// A directory of the test's own (mkdtemp), set as the persistent data and streaming
// assets directories, removed afterwards.
class AssetsDirectory {
 public:
  AssetsDirectory() {
    std::string pattern = (fs::temp_directory_path() / "rampline-assets-XXXXXX").string();
    root_ = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
    fs::create_directories(root_ / "data");
    fs::create_directories(root_ / "streaming");
    FileUtility::SetBaseDirectory(TargetDirectory::PersistentDataPath, (root_ / "data").string());
    FileUtility::SetBaseDirectory(TargetDirectory::StreamingAssets, (root_ / "streaming").string());
  }
  ~AssetsDirectory() {
    FileUtility::SetBaseDirectory(TargetDirectory::PersistentDataPath, "");
    FileUtility::SetBaseDirectory(TargetDirectory::StreamingAssets, "");
    std::error_code error;
    fs::remove_all(root_, error);
  }
  AssetsDirectory(const AssetsDirectory&) = delete;
  AssetsDirectory& operator=(const AssetsDirectory&) = delete;

  fs::path Root() const { return root_; }
  fs::path Data() const { return root_ / "data"; }
  fs::path Streaming() const { return root_ / "streaming"; }

  static void Write(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Every regular file below the data directory, relative to it.
  std::set<std::string> DataFiles() const {
    std::set<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(Data())) {
      if (entry.is_regular_file()) files.insert(fs::relative(entry.path(), Data()).string());
    }
    return files;
  }

 private:
  fs::path root_;
};

// A clock the test moves; starts at the real time so files touched by the system agree.
struct FakeClock {
  TimePoint now = std::chrono::system_clock::now();
  AssetsService::Clock AsClock() {
    return [this] { return now; };
  }
};

// The real file system, until Crash(): from then on every change is refused (as after a
// power loss, nothing more reaches the disk). Counts the changes made before.
class CrashingFileOperations : public DiskFileOperations {
 public:
  int crashAfter = -1;  // changes allowed; negative: never crash
  int changes = 0;
  int failWritesWith = 0;  // an errno that every durable write fails with

  bool Allowed() {
    if (crashAfter >= 0 && changes >= crashAfter) return false;
    ++changes;
    return true;
  }
  bool WriteFileDurably(const std::string& path, std::string_view bytes, int& error) override {
    if (failWritesWith != 0) {
      error = failWritesWith;
      return false;
    }
    if (!Allowed()) {
      error = EIO;
      return false;
    }
    return DiskFileOperations::WriteFileDurably(path, bytes, error);
  }
  bool Rename(const std::string& from, const std::string& to) override {
    return Allowed() && DiskFileOperations::Rename(from, to);
  }
  bool Remove(const std::string& path) override {
    // Removing what is not there changes nothing.
    if (!fs::exists(path)) return true;
    return Allowed() && DiskFileOperations::Remove(path);
  }
  void RemoveEmptyParents(const std::string& path, const std::string& stopAt) override {
    if (crashAfter < 0 || changes < crashAfter)
      DiskFileOperations::RemoveEmptyParents(path, stopAt);
  }
};

inline std::shared_ptr<Config> AssetsConfig(const std::string& coreAssetsNode) {
  return std::make_shared<Config>(
      Serialization::Json::GetPropertyTreeFromJson("{\"CoreAssets\": " + coreAssetsNode + "}"));
}

inline std::shared_ptr<AssetsService> StartAssetsService(
    const std::string& coreAssetsNode, FakeClock* clock = nullptr,
    std::shared_ptr<IAssetFileOperations> files = nullptr) {
  auto service = std::make_shared<AssetsService>();
  service->UseConfig(AssetsConfig(coreAssetsNode));
  if (clock) service->SetClock(clock->AsClock());
  if (files) service->SetFileOperations(std::move(files));
  service->Initialize();
  EXPECT_TRUE(service->IsInitialized());
  return service;
}

// Runs the main thread's queue (and the service's frames) until `done` or 10 s.
inline bool RunUntil(const std::function<bool()>& done, AssetsService* service = nullptr,
                     std::chrono::milliseconds limit = 10s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    Utility::ThreadUtility::InvokeAwaitingCallbacks();
    if (service) service->Frame();
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

inline TimePoint AccessTime(const fs::path& file) {
  struct stat status {};
  ::stat(file.c_str(), &status);
  return TimePoint(
      std::chrono::duration_cast<TimePoint::duration>(std::chrono::seconds(status.st_atim.tv_sec)));
}

inline void SetAccessTime(const fs::path& file, TimePoint time) {
  DiskFileOperations().SetAccessTime(file.string(), time);
}

// Encoded pictures of a flat colour.
inline std::string EncodePicture(int width, int height, bool jpeg) {
  std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 4, 0);
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    pixels[i] = 200;
    pixels[i + 1] = 40;
    pixels[i + 3] = 255;
  }
  std::string out;
  auto write = [](void* context, void* data, int size) {
    static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                               static_cast<std::size_t>(size));
  };
  if (jpeg) {
    stbi_write_jpg_to_func(write, &out, width, height, 4, pixels.data(), 90);
  } else {
    stbi_write_png_to_func(write, &out, width, height, 4, pixels.data(), width * 4);
  }
  return out;
}
inline std::string PngBytes(int width = 4, int height = 2) {
  return EncodePicture(width, height, false);
}
inline std::string JpegBytes(int width = 4, int height = 2) {
  return EncodePicture(width, height, true);
}
// A 1 × 1 GIF.
inline std::string GifBytes() {
  static const unsigned char gif[] = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xFF, 0xFF,
      0xFF, 0x00, 0x00, 0x00, 0x21, 0xF9, 0x04, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2C, 0x00, 0x00,
      0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
  return std::string(reinterpret_cast<const char*>(gif), sizeof gif);
}

}  // namespace Talvane::Assets::testing
