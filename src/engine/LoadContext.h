#pragma once
// State of reading one content file: where in the file we are (for error
// messages), the assets it may load, and the object references that are
// resolved once every object of the file (or template copy) exists.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ContentError.h"

namespace rampline::engine {

class Assets;
class Engine;
class SceneObject;

// Ids of the objects of one file or one template copy. References inside a
// template copy resolve to the copy's own objects.
class IdScope {
 public:
  void Add(const std::string& id, SceneObject* object) { ids_[id] = object; }
  SceneObject* Find(std::string_view id) const {
    auto it = ids_.find(std::string(id));
    return it == ids_.end() ? nullptr : it->second;
  }

 private:
  std::map<std::string, SceneObject*> ids_;
};

class LoadContext {
 public:
  LoadContext(Engine& engine, std::string file);

  Engine& engine() const { return *engine_; }
  Assets& assets() const;
  const std::string& file() const { return file_; }
  std::string path() const;
  [[noreturn]] void Fail(const std::string& message) const;

  // RAII: appends ".key" or "[index]" to the JSON path while alive.
  class PathScope {
   public:
    PathScope(LoadContext& ctx, std::string_view key);
    PathScope(LoadContext& ctx, size_t index);
    ~PathScope() { ctx_.segments_.pop_back(); }
    PathScope(const PathScope&) = delete;
    PathScope& operator=(const PathScope&) = delete;

   private:
    LoadContext& ctx_;
  };

  IdScope& scope() { return *scopes_.back(); }
  void PushScope(std::shared_ptr<IdScope> scope) { scopes_.push_back(std::move(scope)); }
  void PopScope() { scopes_.pop_back(); }

  // "id" or "id/Child/Path": resolved in the current scope after building.
  // `assign` receives the object; it may throw ContentError through Fail.
  void DeferReference(std::string ref, std::function<void(SceneObject*)> assign);
  // Resolves every deferred reference; throws ContentError on the first that
  // names nothing.
  void ResolveReferences();

 private:
  struct Deferred {
    std::shared_ptr<IdScope> scope;
    std::string ref;
    std::string path;
    std::function<void(SceneObject*)> assign;
  };
  Engine* engine_;
  std::string file_;
  std::vector<std::string> segments_;
  std::vector<std::shared_ptr<IdScope>> scopes_;
  std::vector<Deferred> deferred_;
  std::string resolvingPath_;  // path of the reference being resolved, for Fail
  bool resolving_ = false;
};

}  // namespace rampline::engine
