#pragma once
// The key-value preference store that holds every persisted setting and all
// progress. Reads come from memory; Save() writes the pending changes at once.
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rampline::engine {

enum class PrefType { Int, Float, String };

struct PrefEntry {
  std::string key;
  PrefType type;
  std::string value;  // the value as text (ints and floats printed in full)
};

class PreferenceStore {
 public:
  virtual ~PreferenceStore() = default;

  // A value read with another type than it was written with answers the default.
  virtual int GetInt(std::string_view key, int defaultValue = 0) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue = 0.f) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue = {}) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual bool HasKey(std::string_view key) const = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Writes every change since the last save in one transaction. A failed save logs one
  // error line and keeps the changes pending for the next Save().
  virtual void Save() = 0;
  // True while changes made since the last successful Save() are not yet written.
  virtual bool HasUnsavedChanges() const = 0;
  // Every entry, sorted by key (prefs list, --dump-state).
  virtual std::vector<PrefEntry> Entries() const = 0;
};

// Opens (or creates) the SQLite-backed store at `file`. A file that is not a database or
// is corrupt is moved aside with an error line, and an empty store is used instead. Any
// other failure (no room, a size limit, no write permission) leaves the file alone: the
// store holds what could be read, says once that progress is not saved, and writes again
// at the first save that can.
std::unique_ptr<PreferenceStore> OpenSqlitePreferenceStore(const std::filesystem::path& file);

// A store that lives only in memory (tests, tools).
std::unique_ptr<PreferenceStore> MakeMemoryPreferenceStore();

}  // namespace rampline::engine
