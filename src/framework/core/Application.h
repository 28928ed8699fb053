#pragma once
// The application's directories and run mode, set once by the boot code before the
// first scene loads and read by every framework module. Persistent data is the
// game's data directory; streaming assets are the shipped content directory.
#include <string>

namespace Talvane::Utility {

struct ApplicationPaths {
  std::string dataPath;
  std::string persistentDataPath;
  std::string temporaryCachePath;
  std::string streamingAssetsPath;
  bool isBatchMode = false;
};

class Application {
 public:
  static constexpr bool ApplicationIsPlaying = true;
  static constexpr bool IsDevelopmentBuild = false;

  static void Load(const ApplicationPaths& paths);
  static std::string DataPath();
  static std::string PersistentDataPath();
  static std::string TemporaryCachePath();
  static std::string StreamingAssetsPath();
  static bool IsBatchMode();
  static void SetPersistentDataPath(std::string path);
  static void SetStreamingAssetsPath(std::string path);
};

}  // namespace Talvane::Utility
