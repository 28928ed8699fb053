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

// Why the game would not take `value` (already of the key's type) at `key`, or empty when it
// would: a number outside the key's range, a name outside the key's fixed set.
using KnownPrefValue = std::function<std::string(std::string_view key, const std::string& value)>;

// Where the game keeps its files: $XDG_DATA_HOME/rampline, else ~/.local/share/rampline.
std::filesystem::path DefaultDataDir();

// `args` are the words after "prefs": list | get KEY | set KEY int|float|string VALUE.
// The store is <dataDir>/prefs.sqlite. Returns the exit status: 0 done, 1 key absent or not
// saved, 2 bad usage or a malformed value (one line on `err`). `set` refuses an empty key, and
// a type other than the one `knownType` gives for a key the game knows, and a value that
// `knownValue` refuses.
int RunPrefsCommand(const std::vector<std::string>& args, const std::filesystem::path& dataDir,
                    std::ostream& out, std::ostream& err, const KnownPrefType& knownType = {},
                    const KnownPrefValue& knownValue = {});
