#pragma once
// Builds scene objects from their JSON description (scene files and templates).
// Objects come out detached: the engine places them and only then are their
// components created, so every field and reference is set before OnCreate.
//
// Object keys: "name", "id", "tag", "layer", "active", "position", "rotation"
// (Euler degrees), "scale", "components" ([{"type": T, "enabled": b, field: value}]),
// "children", and for a template copy "template" (its path) with "overrides"
// ([{"path": "Child/Sub", "component": T, "fields": {...}}]). Keys starting
// with "//" are comments.
#include <memory>
#include <string>
#include <vector>

#include "engine/FieldCodec.h"

namespace rampline::engine {

class Engine;
class SceneObject;

class SceneBuilder {
 public:
  SceneBuilder(Engine& engine, LoadContext& ctx) : engine_(engine), ctx_(ctx) {}

  std::unique_ptr<SceneObject> BuildObject(const Json& description);

  // A whole scene file ({"objects": [...], "settings": {...}}); throws ContentError.
  static std::vector<std::unique_ptr<SceneObject>> BuildScene(Engine& engine, const std::string& file,
                                                              const Json& root, Json* settings);
  // A template copy; throws ContentError.
  static std::unique_ptr<SceneObject> BuildTemplate(Engine& engine, const std::string& file,
                                                    const Json& root);
  // Parses JSON text, turning syntax errors into ContentError.
  static Json ParseJson(const std::string& file, const std::string& text);

 private:
  void ReadObjectKeys(const Json& description, SceneObject& object, bool isTemplateCopy);
  void ReadComponent(const Json& description, SceneObject& object);
  void ApplyOverride(const Json& description, SceneObject& root);
  std::unique_ptr<SceneObject> BuildTemplateCopy(const Json& description);

  Engine& engine_;
  LoadContext& ctx_;
  int templateDepth_ = 0;
};

}  // namespace rampline::engine
