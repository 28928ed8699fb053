#pragma once
// Content assets loaded by path relative to the content folder ("sounds/engine.wav",
// "templates/cars/Car1", "ScriptableObjects/GameSettings"), cached per engine.
// Each asset type registers one loader, process-wide.
#include <any>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/ContentError.h"

namespace rampline::engine {

class Assets;

class AssetLoaders {
 public:
  template <class T>
  using Loader = std::function<std::shared_ptr<T>(const std::string& path, Assets& assets)>;

  // A loader throws ContentError (or std::exception) when the asset cannot be made.
  template <class T>
  static void Register(Loader<T> loader) {
    std::lock_guard lock(Mutex());
    Table()[std::type_index(typeid(T))] = std::move(loader);
  }
  template <class T>
  static const Loader<T>* Find() {
    std::lock_guard lock(Mutex());
    auto it = Table().find(std::type_index(typeid(T)));
    return it == Table().end() ? nullptr : std::any_cast<Loader<T>>(&it->second);
  }

 private:
  static std::map<std::type_index, std::any>& Table();
  static std::mutex& Mutex();
};

class Assets {
 public:
  explicit Assets(std::filesystem::path contentRoot) : root_(std::move(contentRoot)) {}

  const std::filesystem::path& root() const { return root_; }
  // The file for a content path, or nothing when the path leaves the content folder.
  std::optional<std::filesystem::path> Resolve(std::string_view relative) const;
  bool Exists(std::string_view relative) const;
  // Whole file as text; throws ContentError when missing or unreadable.
  std::string ReadText(std::string_view relative) const;

  // Cached; throws ContentError when no loader exists or the loader fails.
  template <class T>
  std::shared_ptr<T> Load(const std::string& path) {
    const auto key = std::make_pair(std::type_index(typeid(T)), path);
    if (auto it = cache_.find(key); it != cache_.end()) {
      return std::any_cast<std::shared_ptr<T>>(it->second);
    }
    const auto* loader = AssetLoaders::Find<T>();
    if (!loader) throw ContentError(path, "$", std::string("no loader for this asset type"));
    std::shared_ptr<T> asset = (*loader)(path, *this);
    if (!asset) throw ContentError(path, "$", "asset could not be loaded");
    cache_[key] = asset;
    return asset;
  }
  // Logs an error line and answers null instead of throwing.
  template <class T>
  std::shared_ptr<T> TryLoad(const std::string& path) {
    try {
      return Load<T>(path);
    } catch (const std::exception& e) {
      LogLoadError(e.what());
      return nullptr;
    }
  }
  void ClearCache() { cache_.clear(); }

 private:
  static void LogLoadError(const char* what);
  std::filesystem::path root_;
  std::map<std::pair<std::type_index, std::string>, std::any> cache_;
};

}  // namespace rampline::engine
