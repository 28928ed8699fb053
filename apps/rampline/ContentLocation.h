#pragma once
// Where the shipped content folder is: $RAMPLINE_CONTENT, else "content" beside
// the executable or one of its parents (an installed or built tree), else the
// source tree the program was built from.
#include <filesystem>
#include <string>
#include <vector>

namespace rampline::cli {
std::filesystem::path FindContentRoot(const char* argv0);
// The names of the languages the shipped configuration offers ("localization" ->
// "languages" -> "name"); empty when the document cannot be read.
std::vector<std::string> ContentLanguages(const std::filesystem::path& contentRoot);
}
