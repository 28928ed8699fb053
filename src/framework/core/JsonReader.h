// JsonReader: strict parser of JSON text (RFC 8259) into a JsonValue. Malformed input
// (truncation, bad escapes, invalid UTF-8, excessive nesting, numbers beyond the double range)
// yields an error with its position instead of a value; it never throws or crashes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "framework/core/Json.h"

namespace Talvane::Serialization {

struct JsonParseError {
  std::size_t offset = 0;  // byte offset into the text
  std::size_t line = 1;    // 1-based
  std::size_t column = 1;  // 1-based, in bytes
  std::string message;
  // "message at line L, column C".
  std::string ToString() const;
};

struct JsonParseResult {
  JsonValue value;  // null when parsing failed
  std::optional<JsonParseError> error;
  bool Ok() const { return !error.has_value(); }
};

class JsonReader {
 public:
  // Arrays and objects nested deeper than this are refused, which bounds the reader's stack.
  static constexpr int kMaxDepth = 64;

  // Parses one JSON value; only whitespace may follow it. A leading UTF-8 byte-order mark is
  // skipped. Integers that fit 64 bits stay integers; larger ones become doubles.
  static JsonParseResult Parse(std::string_view text);
};

}  // namespace Talvane::Serialization
