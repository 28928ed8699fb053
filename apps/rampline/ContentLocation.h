#pragma once
// Where the shipped content folder is: $RAMPLINE_CONTENT, else "content" beside
// the executable or one of its parents (an installed or built tree), else the
// source tree the program was built from.
#include <filesystem>

namespace rampline::cli {
std::filesystem::path FindContentRoot(const char* argv0);
}
