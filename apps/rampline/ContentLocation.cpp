/*
 * Picks the content folder by trying the environment first, then walking up from the executable,
 * then the compiled-in default; only the walk checks that a folder exists.
 */
#include "ContentLocation.h"

#include <cstdlib>
#include <system_error>

#ifndef RAMPLINE_CONTENT_DIR
#define RAMPLINE_CONTENT_DIR "content"
#endif

namespace rampline::cli {

std::filesystem::path FindContentRoot(const char* argv0) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (const char* env = std::getenv("RAMPLINE_CONTENT"); env && *env) return env;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = fs::absolute(argv0, ec);
  // An unresolved executable path is empty, so the loop is skipped. The root itself is not
  // searched.
  for (fs::path dir = exe.parent_path(); !dir.empty() && dir != dir.root_path(); dir = dir.parent_path()) {
    if (fs::is_directory(dir / "content" / "scenes", ec)) return dir / "content";
    if (fs::is_directory(dir / "share" / "rampline" / "content", ec)) return dir / "share" / "rampline" / "content";
  }
  return RAMPLINE_CONTENT_DIR;
}

}  // namespace rampline::cli
