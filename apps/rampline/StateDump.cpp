/*
 * Gathers the engine's state and the output of the given sources into one JSON object, and writes
 * such an object to disk. The built-in parts are set first, because the named sections that follow
 * may merge into them.
 */
#include "StateDump.h"

#include <fstream>

#include "engine/EngineLog.h"

namespace rampline::cli {

nlohmann::json DumpState(engine::Engine& engine, const StateSources& sources) {
  nlohmann::json state;
  state["scene"] = engine.activeSceneName();
  state["frame"] = engine.time().frameCount();
  nlohmann::json prefs = nlohmann::json::object();
  for (const engine::PrefEntry& e : engine.prefs().Entries()) {
    // Reading by the stored type keeps a number a JSON number, not quoted text.
    switch (e.type) {
      case engine::PrefType::Int: prefs[e.key] = engine.prefs().GetInt(e.key); break;
      case engine::PrefType::Float: prefs[e.key] = engine.prefs().GetFloat(e.key); break;
      case engine::PrefType::String: prefs[e.key] = engine.prefs().GetString(e.key); break;
    }
  }
  state["prefs"] = std::move(prefs);
  state["level"] = sources.level ? sources.level(engine) : nlohmann::json::object();
  nlohmann::json ui = nlohmann::json::array();
  if (sources.ui) {
    for (auto& [path, text] : sources.ui(engine)) ui.push_back({{"path", path}, {"text", text}});
  }
  state["ui"] = std::move(ui);
  for (const auto& [name, source] : sources.sections) {
    nlohmann::json section = source(engine);
    // If "level" is {"a":1}, a section "level" of {"b":2} leaves both keys; for a shared key the
    // section wins. Unless both are objects, the section replaces the old value.
    if (state.contains(name) && state[name].is_object() && section.is_object()) {
      state[name].update(section);
    } else {
      state[name] = std::move(section);
    }
  }
  return state;
}

bool WriteStateFile(const std::filesystem::path& file, const nlohmann::json& state) {
  const std::filesystem::path temp = file.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    // Invalid UTF-8 gets a replacement character; the default handler would throw.
    out << state.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    if (!out) {
      engine::EngineLog::Error("cannot write state file '" + temp.string() + "'");
      return false;
    }
  }
  std::error_code ec;
  // The stream's block has ended, so the file is closed before it is renamed.
  std::filesystem::rename(temp, file, ec);
  if (ec) {
    engine::EngineLog::Error("cannot write state file '" + file.string() + "': " + ec.message());
    return false;
  }
  return true;
}

}  // namespace rampline::cli
