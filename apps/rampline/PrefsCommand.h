#pragma once
// `rampline prefs`: looks at and edits the player's stored preferences from the command line.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// Where the game keeps its files: $XDG_DATA_HOME/rampline, else ~/.local/share/rampline.
std::filesystem::path DefaultDataDir();

// `args` are the words after "prefs": list | get KEY | set KEY int|float|string VALUE.
// The store is <dataDir>/prefs.sqlite. Returns the exit status: 0 done, 1 key absent or not
// saved, 2 bad usage or a malformed value (one line on `err`).
int RunPrefsCommand(const std::vector<std::string>& args, const std::filesystem::path& dataDir,
                    std::ostream& out, std::ostream& err);
