#pragma once
// Opens a file beneath a base folder (the data folder) without following a link on the
// way: every folder between the base and the file, and the file itself, must be a real
// folder or a regular file of its own. The stand-ins write their records through it, so
// a link planted in the data folder cannot send their writes elsewhere. The base folder
// itself may be a link (the user chose it).
#include <filesystem>
#include <string>

namespace rampline::platform {

struct OpenedBeneath {
  int fd = -1;
  bool refusedLink = false;  // a link (or something else than a folder or file) was in the way
  std::string error;         // why there is no fd; for a refused link, the path of the link
};

enum class BeneathMode {
  Append,   // created when missing (0644), written at its end
  Replace,  // created when missing, emptied
  Read,
};

// `relative` is a path inside `base` with no "..", made of the folders (created when
// missing) and the file name. The descriptor is close-on-exec and blocking.
OpenedBeneath OpenBeneath(const std::filesystem::path& base, const std::filesystem::path& relative,
                          BeneathMode mode);

}  // namespace rampline::platform
