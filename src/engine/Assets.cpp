/*
 * Keeps the process-wide loader table and turns content paths into files below the root; ReadText
 * and Exists both go through Resolve.
 */
#include "engine/Assets.h"

#include <fstream>
#include <sstream>

#include "engine/EngineLog.h"

namespace rampline::engine {

// A function-local static is built on first use, so loaders can register during static
// initialization.
std::map<std::type_index, std::any>& AssetLoaders::Table() {
  static std::map<std::type_index, std::any> table;
  return table;
}

std::mutex& AssetLoaders::Mutex() {
  static std::mutex mutex;
  return mutex;
}

// Judged by the path's text alone: even "a/../b" is refused, though it would stay inside.
std::optional<std::filesystem::path> Assets::Resolve(std::string_view relative) const {
  const std::filesystem::path rel(relative);
  if (rel.empty() || rel.is_absolute()) return std::nullopt;
  for (const auto& part : rel) {
    if (part == "..") return std::nullopt;
  }
  return root_ / rel;
}

bool Assets::Exists(std::string_view relative) const {
  auto file = Resolve(relative);
  std::error_code ec;
  // The error code form reports failure as false instead of throwing.
  return file && std::filesystem::is_regular_file(*file, ec);
}

std::string Assets::ReadText(std::string_view relative) const {
  auto file = Resolve(relative);
  if (!file) throw ContentError(std::string(relative), "$", "path leaves the content folder");
  // Binary mode keeps line endings unchanged.
  std::ifstream in(*file, std::ios::binary);
  if (!in) throw ContentError(std::string(relative), "$", "file not found or unreadable");
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

void Assets::LogLoadError(const char* what) { EngineLog::Error(what); }

}  // namespace rampline::engine
