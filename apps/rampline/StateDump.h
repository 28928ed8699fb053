#pragma once
// `--dump-state FILE`: what a tester checks after a run, as one JSON object:
// {"scene", "frame", "prefs": {KEY: VALUE}, "level": {...}, "ui": [{"path", "text"}]}.
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"

namespace rampline::cli {

struct StateSources {
  std::function<nlohmann::json(engine::Engine&)> level;  // the level controller's phase and counters
  std::function<std::vector<std::pair<std::string, std::string>>(engine::Engine&)> ui;  // visible texts
  // Further named sections ("ads", ...); an object merges into an object of the same name.
  std::vector<std::pair<std::string, std::function<nlohmann::json(engine::Engine&)>>> sections;
};

nlohmann::json DumpState(engine::Engine& engine, const StateSources& sources);
// Writes the dump atomically (a temporary file renamed into place); false with an error line.
bool WriteStateFile(const std::filesystem::path& file, const nlohmann::json& state);

}  // namespace rampline::cli
