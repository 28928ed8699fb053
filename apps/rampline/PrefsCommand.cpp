/*
 * Prints or edits the stored preferences, one command per call, and turns each outcome into an
 * exit status. RunPrefsCommand matches the words and their count, then hands over to List, Get or
 * Set. The two readers share OpenForReading, while Set opens the database itself, and only once
 * its checks have passed, so a refused command leaves the store as it was.
 */
#include "PrefsCommand.h"

#include <pwd.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <system_error>

#include "engine/PreferenceStore.h"

namespace {

using rampline::engine::PreferenceStore;
using rampline::engine::PrefType;

constexpr const char* kUsage =
    "usage: rampline prefs list | get KEY | set KEY int|float|string VALUE";
constexpr const char* kStoreFile = "prefs.sqlite";

const char* TypeName(PrefType type) {
  switch (type) {
    case PrefType::Int:
      return "int";
    case PrefType::Float:
      return "float";
    case PrefType::String:
      return "string";
  }
  return "?";
}

// A whole word as a number of type T, or nothing when any of it is not part of one.
template <typename T>
std::optional<T> ParseNumber(std::string_view text) {
  T value{};
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars skips no leading blanks and takes no plus sign, so " 5" and "+5" fail. For "12ab"
  // it stops after 12 without an error, which only the comparison of end catches; a number out of
  // T's range fails through ec.
  if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Reading must not leave a new file behind, so a missing store reads as an empty one.
std::unique_ptr<PreferenceStore> OpenForReading(const std::filesystem::path& file) {
  std::error_code ec;
  // With the error-code form a failed lookup does not throw: exists returns false and the store
  // reads as empty.
  if (!std::filesystem::exists(file, ec)) return rampline::engine::MakeMemoryPreferenceStore();
  return rampline::engine::OpenSqlitePreferenceStore(file);
}

int List(const std::filesystem::path& file, std::ostream& out) {
  for (const auto& entry : OpenForReading(file)->Entries()) {
    out << entry.key << ' ' << TypeName(entry.type) << ' ' << entry.value << '\n';
  }
  return 0;
}

int Get(const std::filesystem::path& file, const std::string& key, std::ostream& out,
        std::ostream& err) {
  for (const auto& entry : OpenForReading(file)->Entries()) {
    if (entry.key == key) {
      out << entry.value << '\n';
      return 0;
    }
  }
  err << "prefs: no key \"" << key << "\"\n";
  return 1;
}

int Set(const std::filesystem::path& file, const std::string& key, const std::string& type,
        const std::string& text, std::ostream& err, const KnownPrefType& knownType,
        const KnownPrefValue& knownValue) {
  if (key.empty()) {
    err << "prefs: the key is empty\n";
    return 2;
  }
  // A type word outside these three skips the comparison and ends at the usage line below. For a
  // key known as int, "set KEY float 1" stops here with 2, although 1 would parse as an int too.
  if (knownType && (type == "int" || type == "float" || type == "string")) {
    // The game would read a value of another type as absent: its progress would look lost.
    if (std::optional<PrefType> known = knownType(key); known && TypeName(*known) != type) {
      err << "prefs: \"" << key << "\" holds " << TypeName(*known) << " values, not " << type
          << "\n";
      return 2;
    }
  }
  // At most one of these gets a value. When both are still empty at the store, the type is string
  // and the text goes in as it came.
  std::optional<int> intValue;
  std::optional<float> floatValue;
  if (type == "int") {
    intValue = ParseNumber<int>(text);
    if (!intValue) {
      err << "prefs: \"" << text << "\" is not an int\n";
      return 2;
    }
  } else if (type == "float") {
    floatValue = ParseNumber<float>(text);
    if (!floatValue) {
      err << "prefs: \"" << text << "\" is not a float\n";
      return 2;
    }
  } else if (type != "string") {
    err << kUsage << '\n';
    return 2;
  }
  // Runs after parsing, so the callback does not see text that is malformed for the given type. It
  // gets the text itself, not the parsed number.
  if (knownValue) {
    // The game would read such a value as the nearest one it accepts: refuse it here.
    if (const std::string refusal = knownValue(key, text); !refusal.empty()) {
      err << "prefs: " << refusal << '\n';
      return 2;
    }
  }
  std::unique_ptr<PreferenceStore> store = rampline::engine::OpenSqlitePreferenceStore(file);
  if (intValue) {
    store->SetInt(key, *intValue);
  } else if (floatValue) {
    store->SetFloat(key, *floatValue);
  } else {
    store->SetString(key, text);
  }
  store->Save();
  // Changes still pending after Save mean the write failed, which gives 1, not the 2 of a refused
  // command.
  if (store->HasUnsavedChanges()) {
    err << "prefs: could not save " << file.string() << '\n';
    return 1;
  }
  return 0;
}

}  // namespace

std::filesystem::path DefaultDataDir() {
  // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The first-character test also drops an empty value. With /data the result is /data/rampline.
  if (xdg && xdg[0] == '/') return std::filesystem::path(xdg) / "rampline";
  const char* home = std::getenv("HOME");
  // An empty HOME counts as unset. The user's password entry comes next, and without one the path
  // starts at the current directory.
  if (!home || !home[0]) {
    const passwd* entry = getpwuid(getuid());
    home = entry && entry->pw_dir ? entry->pw_dir : ".";
  }
  return std::filesystem::path(home) / ".local" / "share" / "rampline";
}

int RunPrefsCommand(const std::vector<std::string>& args, const std::filesystem::path& dataDir,
                    std::ostream& out, std::ostream& err, const KnownPrefType& knownType,
                    const KnownPrefValue& knownValue) {
  std::filesystem::path file = dataDir / kStoreFile;
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    out << kUsage << '\n';
    return 0;
  }
  // The word count is part of each match, so "get" without a key, or a string value the shell
  // split in two, ends at the usage line with 2.
  if (args.size() == 1 && args[0] == "list") return List(file, out);
  if (args.size() == 2 && args[0] == "get") return Get(file, args[1], out, err);
  if (args.size() == 4 && args[0] == "set")
    return Set(file, args[1], args[2], args[3], err, knownType, knownValue);
  err << kUsage << '\n';
  return 2;
}
