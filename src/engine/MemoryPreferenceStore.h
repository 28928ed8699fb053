#pragma once
// The in-memory half of every preference store: typed values by key, and the typed-read
// rule. The SQLite store builds on it and is told of each change through the hooks.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

#include "engine/PreferenceStore.h"

namespace rampline::engine {

// Alternatives in the order of PrefType, so index() is the type.
using PrefValue = std::variant<int, float, std::string>;

PrefType TypeOf(const PrefValue& value);
// Ints in decimal; floats in the shortest text that reads back to the same float.
std::string FormatPrefValue(const PrefValue& value);

// Not thread-safe: the store belongs to the main loop.
class MemoryPreferenceStore : public PreferenceStore {
 public:
  int GetInt(std::string_view key, int defaultValue = 0) const final;
  float GetFloat(std::string_view key, float defaultValue = 0.f) const final;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const final;
  void SetInt(std::string_view key, int value) final;
  void SetFloat(std::string_view key, float value) final;
  void SetString(std::string_view key, std::string_view value) final;
  bool HasKey(std::string_view key) const final;
  void DeleteKey(std::string_view key) final;
  void DeleteAll() final;
  void Save() override;
  bool HasUnsavedChanges() const override { return _unsaved; }
  std::vector<PrefEntry> Entries() const final;

 protected:
  // Called after the value of `key` changed; `value` is null when the key was deleted.
  virtual void OnChanged(const std::string& /*key*/, const PrefValue* /*value*/) {}
  // Called after every key was removed.
  virtual void OnDeletedAll() {}
  // Fills the store without marking anything unsaved (loading from disk).
  void Load(std::string key, PrefValue value) {
    _values.insert_or_assign(std::move(key), std::move(value));
  }
  void MarkSaved() { _unsaved = false; }

 private:
  void Set(std::string_view key, PrefValue value);
  template <typename T>
  const T* Find(std::string_view key) const;

  // Hashes a key as a string_view, so that look-ups take a string_view without a copy.
  struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
  };
  std::unordered_map<std::string, PrefValue, KeyHash, std::equal_to<>> _values;
  bool _unsaved = false;
};

}  // namespace rampline::engine
