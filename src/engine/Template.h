#pragma once
// A scene-object tree described in a content file ("templates/cars/Car1" reads
// content/templates/cars/Car1.json), copied into the scene by Engine::Instantiate.
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace rampline::engine {

class Template {
 public:
  Template(std::string path, nlohmann::json root) : path_(std::move(path)), root_(std::move(root)) {}
  const std::string& path() const { return path_; }
  const nlohmann::json& root() const { return root_; }  // one object description
  // The template's root object name (its "name" key), for logs.
  std::string name() const { return root_.value("name", path_); }

 private:
  std::string path_;
  nlohmann::json root_;
};

using TemplateRef = std::shared_ptr<Template>;

}  // namespace rampline::engine
