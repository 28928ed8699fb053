#pragma once
// One loaded scene: its name and its root objects (owned).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace rampline::engine {

class SceneObject;

class Scene {
 public:
  explicit Scene(std::string name) : name_(std::move(name)) {}
  const std::string& name() const { return name_; }
  const std::vector<std::unique_ptr<SceneObject>>& roots() const { return roots_; }
  // The scene file's "settings" object (sky, fog, ambient light: read by systems).
  const nlohmann::json& settings() const { return settings_; }

 private:
  friend class Engine;
  friend class SceneObject;
  std::string name_;
  std::vector<std::unique_ptr<SceneObject>> roots_;
  nlohmann::json settings_ = nlohmann::json::object();
};

}  // namespace rampline::engine
