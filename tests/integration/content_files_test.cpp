// Every scene and template that ships must load: a broken file never ships.
#include <gtest/gtest.h>

#include <filesystem>

#include "GameAssembly.h"
#include "engine/EngineLog.h"
#include "engine/SceneBuilder.h"
#include "engine/SceneObject.h"

namespace rampline {
namespace {

namespace fs = std::filesystem;

// The content path of a template file: "templates/cars/Car1" for content/templates/cars/Car1.json.
std::string ContentPath(const fs::path& root, const fs::path& file) {
  // Taking the path relative to the root first keeps the machine's own folders out of the result;
  // the generic form uses forward slashes on every platform.
  fs::path rel = fs::relative(file, root);
  rel.replace_extension();
  return rel.generic_string();
}

TEST(ShippedContent, EveryScenesAndTemplateLoads) {
  // The game's types are registered before the first file is built, because scenes and templates
  // are built into real objects here, not just parsed.
  cli::RegisterAllTypes();
  const fs::path root = RAMPLINE_CONTENT_DIR;
  engine::EngineConfig config;
  config.contentRoot = root;
  engine::Engine engine(std::move(config));
  int files = 0;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
    const std::string rel = fs::relative(entry.path(), root).generic_string();
    // A match at position 0 means the path starts with the prefix: "scenes/Boot.json" counts,
    // "old/scenes/Boot.json" does not.
    const bool scene = rel.rfind("scenes/", 0) == 0;
    const bool templ = rel.rfind("templates/", 0) == 0;
    if (!scene && !templ) continue;
    ++files;
    try {
      const engine::Json json = engine::SceneBuilder::ParseJson(rel, engine.assets().ReadText(rel));
      if (scene) {
        engine::Json settings;
        auto roots = engine::SceneBuilder::BuildScene(engine, rel, json, &settings);
        EXPECT_FALSE(roots.empty()) << rel << " has no objects";
      } else {
        auto object = engine::SceneBuilder::BuildTemplate(engine, rel, json);
        EXPECT_NE(object, nullptr) << ContentPath(root, entry.path());
      }
    } catch (const engine::ContentError& e) {
      // Records the failure without leaving the loop, so one run reports every file that raises a
      // content error.
      ADD_FAILURE() << e.what();
    }
  }
  // Without this, a wrong or empty content root would pass with nothing loaded.
  EXPECT_GT(files, 0);
}

}  // namespace
}  // namespace rampline
