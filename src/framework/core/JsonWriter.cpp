/*
 * Turns a JsonValue tree into JSON text, compact or indented, by appending to one string that is
 * handed down through the whole recursion. WriteTo starts the walk at depth 0 and WriteValue calls
 * itself for array elements and object members, leaving strings and numbers to the JsonWriter
 * helpers. Nothing clears the string, so WriteTo adds to whatever the caller already has in it. A
 * flag passed along by reference records that something was cut for depth, and WriteTo logs it
 * after the walk.
 */
#include "framework/core/JsonWriter.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>

#include "framework/core/JsonReader.h"
#include "framework/core/Log.h"
#include "framework/core/Utf8.h"

namespace Talvane::Serialization {

namespace {

// Per byte: 0 copies as is; 1 needs a look (escape, or the start of a multi-byte sequence).
constexpr std::array<std::uint8_t, 256> MakeAttentionTable() {
  std::array<std::uint8_t, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 1;
  table['"'] = 1;
  table['\\'] = 1;
  // Starts at 0x7F rather than 0x80 because DEL is a single byte that is escaped too.
  for (int c = 0x7F; c < 0x100; ++c) table[c] = 1;
  return table;
}
constexpr std::array<std::uint8_t, 256> kAttention = MakeAttentionTable();

// Control, format and invisible characters that are written as \u escapes.
bool MustEscape(std::uint32_t c) {
  // The highest value listed is 0xFFFF, which AppendUnicodeEscape relies on: it writes four hex
  // digits and no surrogate pairs.
  return c <= 0x1F || (c >= 0x7F && c <= 0x9F) || c == 0xAD || (c >= 0x600 && c <= 0x604) ||
         c == 0x70F || c == 0x17B4 || c == 0x17B5 || (c >= 0x200C && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202F) || (c >= 0x2060 && c <= 0x206F) || c == 0xFEFF ||
         (c >= 0xFFF0 && c <= 0xFFFF);
}

void AppendUnicodeEscape(std::string& out, std::uint32_t c) {
  static constexpr char kHex[] = "0123456789abcdef";
  char buffer[6] = {
      '\\', 'u', kHex[(c >> 12) & 0xF], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF], kHex[c & 0xF]};
  out.append(buffer, 6);
}

void Indent(std::string& out, int depth) { out.append(static_cast<std::size_t>(depth) * 2, ' '); }

// Containers nested deeper than the reader accepts are written as null, so what we write always
// reads back and printing never recurses without bound.
void WriteValue(std::string& out, const JsonValue& value, bool pretty, int depth, bool& cut) {
  // depth counts the enclosing containers, so with a limit of 64 the containers at depths 0 to 63
  // are written and one at depth 64 becomes null, even if empty. Scalars at that depth are still
  // written.
  if ((value.IsArray() || value.IsObject()) && depth >= JsonReader::kMaxDepth) {
    cut = true;
    out.append("null");
    return;
  }
  switch (value.type()) {
    case JsonValue::Type::Null:
      out.append("null");
      return;
    case JsonValue::Type::Bool:
      out.append(value.AsBool() ? "true" : "false");
      return;
    case JsonValue::Type::Int:
      JsonWriter::WriteInt(out, value.AsInt());
      return;
    case JsonValue::Type::Double:
      JsonWriter::WriteDouble(out, value.AsDouble());
      return;
    case JsonValue::Type::String:
      JsonWriter::WriteString(out, *value.TryString());
      return;
    case JsonValue::Type::Array: {
      const JsonValue::Array& array = *value.TryArray();
      out.push_back('[');
      // Returning early keeps an empty array as [] in pretty mode, without a line break inside.
      if (array.empty()) {
        out.push_back(']');
        return;
      }
      bool first = true;
      for (const JsonValue& element : array) {
        if (!first) out.push_back(',');
        first = false;
        if (pretty) {
          out.push_back('\n');
          Indent(out, depth + 1);
        }
        WriteValue(out, element, pretty, depth + 1, cut);
      }
      // The closing bracket goes back to the container's own indentation, one level less than its
      // elements.
      if (pretty) {
        out.push_back('\n');
        Indent(out, depth);
      }
      out.push_back(']');
      return;
    }
    case JsonValue::Type::Object: {
      const JsonValue::Object& object = *value.TryObject();
      out.push_back('{');
      if (object.empty()) {
        out.push_back('}');
        return;
      }
      bool first = true;
      // Members come out in their stored order, and keys are escaped by the same routine as string
      // values.
      for (const JsonMember& member : object) {
        if (!first) out.push_back(',');
        first = false;
        if (pretty) {
          out.push_back('\n');
          Indent(out, depth + 1);
        }
        JsonWriter::WriteString(out, member.key);
        out.append(pretty ? ": " : ":");
        WriteValue(out, member.value, pretty, depth + 1, cut);
      }
      if (pretty) {
        out.push_back('\n');
        Indent(out, depth);
      }
      out.push_back('}');
      return;
    }
  }
}

}  // namespace

std::string JsonWriter::Write(const JsonValue& value, bool prettyPrint) {
  std::string out;
  WriteTo(out, value, prettyPrint);
  return out;
}

void JsonWriter::WriteTo(std::string& out, const JsonValue& value, bool prettyPrint) {
  bool cut = false;
  WriteValue(out, value, prettyPrint, 0, cut);
  // Logged once per call, however many containers were cut; the text is complete by then.
  if (cut) {
    Log::Error("JSON nested deeper than " + std::to_string(JsonReader::kMaxDepth) +
               " levels: the deeper values are written as null");
  }
}

void JsonWriter::WriteString(std::string& out, std::string_view text) {
  out.push_back('"');
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p != end) {
    // Plain bytes are gathered into a run and appended in one go: for ab"c the run ab is copied,
    // the quote escaped, then the run c copied.
    const unsigned char* run = p;
    while (p != end && !kAttention[*p]) ++p;
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    // The run may have reached the end, where p must not be dereferenced.
    if (p == end) break;
    const unsigned char c = *p;
    switch (c) {
      case '"':
        out.append("\\\"");
        ++p;
        // Inside the switch, continue moves on to the next turn of the while loop, skipping the
        // multi-byte handling below.
        continue;
      case '\\':
        out.append("\\\\");
        ++p;
        continue;
      case '\b':
        out.append("\\b");
        ++p;
        continue;
      case '\t':
        out.append("\\t");
        ++p;
        continue;
      case '\n':
        out.append("\\n");
        ++p;
        continue;
      case '\f':
        out.append("\\f");
        ++p;
        continue;
      case '\r':
        out.append("\\r");
        ++p;
        continue;
      default:
        break;
    }
    if (c < 0x80) {  // other control characters and DEL
      AppendUnicodeEscape(out, c);
      ++p;
      continue;
    }
    const std::size_t length = Utility::Utf8::SequenceLength(p, static_cast<std::size_t>(end - p));
    if (length == 0) {
      // A malformed byte becomes an escaped replacement character. Only that one byte is skipped,
      // so well-formed text right after it is kept.
      AppendUnicodeEscape(out, 0xFFFD);
      ++p;
      continue;
    }
    const std::uint32_t codePoint = Utility::Utf8::DecodeSequence(p, length);
    if (MustEscape(codePoint)) {
      AppendUnicodeEscape(out, codePoint);
    } else {
      out.append(reinterpret_cast<const char*>(p), length);
    }
    p += length;
  }
  out.push_back('"');
}

void JsonWriter::WriteInt(std::string& out, long long value) {
  // The longest 64-bit value, -9223372036854775808, takes 20 characters. to_chars adds no
  // terminator, so result.ptr marks the end.
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void JsonWriter::WriteDouble(std::string& out, double value) {
  // JSON has no notation for NaN or infinity.
  if (!std::isfinite(value)) {
    out.append("null");
    return;
  }
  char buffer[40];
  // Without a precision, to_chars gives the shortest text that reads back as the same double.
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  const std::string_view printed(buffer, static_cast<std::size_t>(result.ptr - buffer));
  out.append(printed);
  // Keeps a whole double from reading back as an integer: 3.0 prints as 3 and becomes 3.0, while
  // 1e+22 already has an exponent and stays as it is.
  if (printed.find_first_of(".e") == std::string_view::npos) out.append(".0");
}

}  // namespace Talvane::Serialization
