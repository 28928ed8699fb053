/*
 * Keeps typed preferences in a hash map and answers reads from it. The typed setters all go
 * through Set, which stores the value, marks the store unsaved and then calls the OnChanged hook,
 * so a derived store sees the map already updated. Deletions follow the same order. Reads share
 * Find, which treats a value of another type like a missing key.
 */
#include "engine/MemoryPreferenceStore.h"

#include <algorithm>
#include <charconv>

namespace rampline::engine {

PrefType TypeOf(const PrefValue& value) { return static_cast<PrefType>(value.index()); }

std::string FormatPrefValue(const PrefValue& value) {
  if (const auto* s = std::get_if<std::string>(&value)) return *s;
  char buffer[64];
  std::to_chars_result result =
      std::holds_alternative<int>(value)
          ? std::to_chars(buffer, buffer + sizeof buffer, std::get<int>(value))
          : std::to_chars(buffer, buffer + sizeof buffer, std::get<float>(value));
  // to_chars writes no terminating zero, so the end of the text comes from result.ptr.
  return std::string(buffer, result.ptr);
}

template <typename T>
const T* MemoryPreferenceStore::Find(std::string_view key) const {
  auto it = _values.find(key);
  // get_if yields null when the stored type differs: a key set as int 5 and read with GetFloat
  // gives the default, not 5.0. The pointer refers into the map, so use it before the next change.
  return it == _values.end() ? nullptr : std::get_if<T>(&it->second);
}

int MemoryPreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  const int* value = Find<int>(key);
  return value ? *value : defaultValue;
}

float MemoryPreferenceStore::GetFloat(std::string_view key, float defaultValue) const {
  const float* value = Find<float>(key);
  return value ? *value : defaultValue;
}

std::string MemoryPreferenceStore::GetString(std::string_view key,
                                             std::string_view defaultValue) const {
  const std::string* value = Find<std::string>(key);
  return value ? *value : std::string(defaultValue);
}

void MemoryPreferenceStore::SetInt(std::string_view key, int value) { Set(key, value); }
void MemoryPreferenceStore::SetFloat(std::string_view key, float value) { Set(key, value); }
void MemoryPreferenceStore::SetString(std::string_view key, std::string_view value) {
  Set(key, std::string(value));
}

// Replaces the type along with the value. Writing an equal value still marks the store unsaved and
// calls the hook.
void MemoryPreferenceStore::Set(std::string_view key, PrefValue value) {
  auto it = _values.find(key);
  if (it == _values.end()) {
    it = _values.emplace(std::string(key), std::move(value)).first;
  } else {
    it->second = std::move(value);
  }
  _unsaved = true;
  OnChanged(it->first, &it->second);
}

bool MemoryPreferenceStore::HasKey(std::string_view key) const { return _values.contains(key); }

void MemoryPreferenceStore::DeleteKey(std::string_view key) {
  auto it = _values.find(key);
  if (it == _values.end()) return;
  // Erasing destroys the stored key, so the hook gets a copy made beforehand.
  std::string name = it->first;
  _values.erase(it);
  _unsaved = true;
  OnChanged(name, nullptr);
}

void MemoryPreferenceStore::DeleteAll() {
  _values.clear();
  // Set even when the store was already empty.
  _unsaved = true;
  OnDeletedAll();
}

// With nothing to write, saving only clears the flag.
void MemoryPreferenceStore::Save() { _unsaved = false; }

std::vector<PrefEntry> MemoryPreferenceStore::Entries() const {
  std::vector<PrefEntry> entries;
  entries.reserve(_values.size());
  for (const auto& [key, value] : _values) {
    entries.push_back(PrefEntry{key, TypeOf(value), FormatPrefValue(value)});
  }
  // The hash map has no useful order. Keys are unique, so sorting by key alone gives the same
  // listing each time.
  std::sort(entries.begin(), entries.end(),
            [](const PrefEntry& a, const PrefEntry& b) { return a.key < b.key; });
  return entries;
}

std::unique_ptr<PreferenceStore> MakeMemoryPreferenceStore() {
  return std::make_unique<MemoryPreferenceStore>();
}

}  // namespace rampline::engine
