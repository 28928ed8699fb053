/*
 * Turns a property list into a flat map from key to text. Load reads the file as raw bytes and
 * hands them to Parse, which walks the root dictionary and keeps the entries that TextOf can
 * express as text. Failures leave as an empty optional after one error line. libplist hands out C
 * pointers, so small deleters tie the tree, the iterator and the key copies to scope.
 */
#include "sdk/LocalConfiguration.h"

#include <plist/plist.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <memory>
#include <sstream>

#include "engine/EngineLog.h"

namespace rampline::sdk {
namespace {

struct PlistFree {
  void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
struct CFree {
  void operator()(void* p) const { std::free(p); }  // NOLINT: libplist allocates with malloc
};

// The string form the SDK reads a value in; none for kinds it never reads as text.
std::optional<std::string> TextOf(plist_t node) {
  switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
      char* raw = nullptr;
      plist_get_string_val(node, &raw);
      std::unique_ptr<char, CFree> text(raw);
      return std::string(raw ? raw : "");
    }
    case PLIST_BOOLEAN: {
      std::uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return std::string(value ? "true" : "false");
    }
    case PLIST_UINT: {
      std::uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // The format stores negative integers in two's complement.
      if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        // Reading the same bits as signed restores the sign: 18446744073709551611 becomes "-5".
        return std::to_string(static_cast<std::int64_t>(value));
      }
      return std::to_string(value);
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      char buffer[32] = {};
      // The shortest text that reads back as the same number.
      for (int precision = 1; precision <= 17; ++precision) {
        // 0.5 already matches at precision 1 and gives "0.5". Seventeen significant digits are
        // enough to restore any finite double, so the loop needs no more.
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
      }
      return std::string(buffer);
    }
    // Dates, data and nested containers end up here, and Parse then leaves their keys out of the
    // map.
    default:
      return std::nullopt;
  }
}

}  // namespace

std::optional<LocalConfiguration> LocalConfiguration::Parse(std::string_view text) {
  // libplist takes the length as 32 bits, so a larger size would be cut short by the cast below.
  if (text.empty() || text.size() > std::numeric_limits<std::uint32_t>::max()) {
    engine::EngineLog::Error("Tovik :: local configuration is empty or too large");
    return std::nullopt;
  }
  plist_t raw = nullptr;
  plist_from_memory(text.data(), static_cast<std::uint32_t>(text.size()), &raw);
  // Freeing the root frees its children too, so the values met in the loop must not be freed one
  // by one.
  std::unique_ptr<void, PlistFree> root(raw);
  if (!raw || plist_get_node_type(raw) != PLIST_DICT) {
    engine::EngineLog::Error(raw ? "Tovik :: local configuration's root is not a dictionary"
                                 : "Tovik :: local configuration is not a property list");
    return std::nullopt;
  }
  LocalConfiguration configuration;
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(raw, &iter);
  std::unique_ptr<void, CFree> iterOwner(iter);
  for (;;) {
    char* key = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(raw, iter, &key, &value);
    // The key is a fresh copy on each step and belongs to the caller, unlike the value, which
    // stays part of the tree.
    std::unique_ptr<char, CFree> keyOwner(key);
    if (!key || !value) break;
    if (std::optional<std::string> text = TextOf(value)) configuration.values_[key] = *text;
  }
  return configuration;
}

std::optional<LocalConfiguration> LocalConfiguration::Load(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    engine::EngineLog::Error("Tovik :: local configuration '" + file + "' cannot be read");
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  return Parse(text.str());
}

std::optional<std::string> LocalConfiguration::Find(std::string_view key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace rampline::sdk
