/*
 * Holds one process-wide ApplicationPaths value behind a mutex. Load replaces the whole value, the
 * setters replace a single path, and the getters hand out copies.
 */
#include "framework/core/Application.h"

#include <mutex>

namespace Talvane::Utility {

namespace {

// Built on first use, so calls made during static initialisation find it ready.
std::mutex& PathsMutex() {
  static std::mutex mutex;
  return mutex;
}
ApplicationPaths& Paths() {
  static ApplicationPaths paths;
  return paths;
}

}  // namespace

void Application::Load(const ApplicationPaths& paths) {
  std::lock_guard lock(PathsMutex());
  Paths() = paths;
}

std::string Application::DataPath() {
  // The returned copy is made before the lock is released, so a later setter cannot change it
  // under the caller.
  std::lock_guard lock(PathsMutex());
  return Paths().dataPath;
}
std::string Application::PersistentDataPath() {
  std::lock_guard lock(PathsMutex());
  return Paths().persistentDataPath;
}
std::string Application::TemporaryCachePath() {
  std::lock_guard lock(PathsMutex());
  return Paths().temporaryCachePath;
}
std::string Application::StreamingAssetsPath() {
  std::lock_guard lock(PathsMutex());
  return Paths().streamingAssetsPath;
}
bool Application::IsBatchMode() {
  std::lock_guard lock(PathsMutex());
  return Paths().isBatchMode;
}
// Lasts until the next Load, which overwrites this path with its own.
void Application::SetPersistentDataPath(std::string path) {
  std::lock_guard lock(PathsMutex());
  Paths().persistentDataPath = std::move(path);
}
void Application::SetStreamingAssetsPath(std::string path) {
  std::lock_guard lock(PathsMutex());
  Paths().streamingAssetsPath = std::move(path);
}

}  // namespace Talvane::Utility
