#pragma once
// `rampline prefs`: looks at and edits the player's stored preferences from the command line.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PreferenceStore.h"

// The type the game reads a key with, or nothing for a key it does not know.
using KnownPrefType = std::function<std::optional<rampline::engine::PrefType>(std::string_view)>;

// Where the game keeps its files: $XDG_DATA_HOME/rampline, else ~/.local/share/rampline.
std::filesystem::path DefaultDataDir();

// `args` are the words after "prefs": list | get KEY | set KEY int|float|string VALUE.
// The store is <dataDir>/prefs.sqlite. Returns the exit status: 0 done, 1 key absent or not
// saved, 2 bad usage or a malformed value (one line on `err`). `set` refuses an empty key, and
// a type other than the one `knownType` gives for a key the game knows.
int RunPrefsCommand(const std::vector<std::string>& args, const std::filesystem::path& dataDir,
                    std::ostream& out, std::ostream& err, const KnownPrefType& knownType = {});
