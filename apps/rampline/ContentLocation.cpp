/*
 * Finds the content folder by trying the environment, then the executable's parent folders, then a
 * compiled-in path, and reads the language names from the configuration beneath such a folder. A
 * step that fails leads to the next candidate or to an empty list.
 */
#include "ContentLocation.h"

#include <cstdlib>
#include <fstream>
#include <system_error>

#include <nlohmann/json.hpp>

#ifndef RAMPLINE_CONTENT_DIR
#define RAMPLINE_CONTENT_DIR "content"
#endif

namespace rampline::cli {

std::filesystem::path FindContentRoot(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  // The value is returned as it stands, without a look at the disk; an empty one counts as unset.
  if (const char* env = std::getenv("RAMPLINE_CONTENT"); env && *env) return env;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  // An executable /opt/game/bin/rampline is looked for from /opt/game/bin, /opt/game and /opt; the
  // root itself is not tried.
  for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    if (fs::is_directory(dir / "content" / "scenes", ec)) return dir / "content";
    if (fs::is_directory(dir / "share" / "rampline" / "content", ec)) return dir / "share" / "rampline" / "content";
  }
  return RAMPLINE_CONTENT_DIR;
}

std::vector<std::string> ContentLanguages(const std::filesystem::path& contentRoot) {
  std::vector<std::string> names;
  std::ifstream in(contentRoot / "config" / "talvane-config.json", std::ios::binary);
  if (!in) return names;
  // With exceptions off, malformed text gives a discarded value, which fails the object test
  // below.
  const nlohmann::json document = nlohmann::json::parse(in, nullptr, false);
  if (!document.is_object()) return names;
  const auto localization = document.find("localization");
  if (localization == document.end() || !localization->is_object()) return names;
  const auto languages = localization->find("languages");
  if (languages == localization->end() || !languages->is_array()) return names;
  for (const nlohmann::json& language : *languages) {
    if (!language.is_object()) continue;
    const auto name = language.find("name");
    if (name != language.end() && name->is_string()) names.push_back(name->get<std::string>());
  }
  return names;
}

}  // namespace rampline::cli
