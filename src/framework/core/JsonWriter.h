// JsonWriter: prints a JsonValue as JSON text, compact (no spaces or line breaks) or pretty
// (two-space indent). Numbers use the point as decimal separator whatever the locale; doubles
// are printed in their shortest round-trip form; NaN and infinities, which JSON cannot hold,
// are written as null. Arrays and objects nested deeper than JsonReader::kMaxDepth are written
// as null with an error line.
#pragma once

#include <string>
#include <string_view>

#include "framework/core/Json.h"

namespace Talvane::Serialization {

class JsonWriter {
 public:
  static std::string Write(const JsonValue& value, bool prettyPrint = false);
  // Appends to an existing buffer (saves a copy when building larger texts).
  static void WriteTo(std::string& out, const JsonValue& value, bool prettyPrint = false);

  // Appends text as a quoted JSON string. Quote, backslash and the short control escapes are
  // written with a backslash; other control, format and invisible characters as \u with four
  // lower-case hex digits; invalid UTF-8 bytes as \ufffd, so the output is always valid.
  static void WriteString(std::string& out, std::string_view text);
  static void WriteInt(std::string& out, long long value);
  // A double that prints without fraction or exponent gets ".0", so it reads back as a double.
  static void WriteDouble(std::string& out, double value);
};

}  // namespace Talvane::Serialization
