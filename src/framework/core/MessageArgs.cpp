/*
 * Turns a composite format and its arguments into text. MessageArgs picks the arguments by
 * argsCount and passes them to AppendComposite(), which scans the format once and lets each
 * FormatArg append itself through an AppendText() overload or its own conversion. Everything is
 * appended to the caller's string, so text written before a FormatException stays there.
 */
#include "framework/core/MessageArgs.h"

#include <array>
#include <charconv>
#include <cstdlib>

namespace Talvane::FilteredLogger {

void AppendText(std::string& out, bool value) { out += value ? "True" : "False"; }
void AppendText(std::string& out, char value) { out += value; }

void AppendText(std::string& out, long long value) {
  // The longest value, -9223372036854775808, takes 20 characters. to_chars writes no terminating
  // null, so the end comes from result.ptr.
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

void AppendText(std::string& out, unsigned long long value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Shortest text that reads back to the same value, point as decimal separator.
void AppendText(std::string& out, double value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

// Floats need their own overload: 0.1f gives "0.1" here, but widened to double it would give
// "0.10000000149011612".
void AppendText(std::string& out, float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
}

std::string FormatComposite(std::string_view format, std::span<const FormatArg> args) {
  std::string out;
  out.reserve(format.size() + 16 * args.size());
  AppendComposite(out, format, args);
  return out;
}

void AppendComposite(std::string& out, std::string_view format, std::span<const FormatArg> args) {
  std::size_t i = 0;
  while (i < format.size()) {
    char c = format[i];
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out += '}';
        i += 2;
        continue;
      }
      throw FormatException("Input string was not in a correct format.");
    }
    if (c != '{') {
      std::size_t next = i + 1;
      while (next < format.size() && format[next] != '{' && format[next] != '}') ++next;
      out.append(format.data() + i, next - i);
      i = next;
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out += '{';
      i += 2;
      continue;
    }
    // The first closing brace ends the item, even if another follows: in "{0:x}}" the item is
    // "0:x" and the leftover brace then throws.
    std::size_t close = format.find('}', i);
    if (close == std::string_view::npos) {
      throw FormatException("Input string was not in a correct format.");
    }
    std::string_view item = format.substr(i + 1, close - i - 1);
    std::string_view alignment;
    // The colon is cut before the comma is sought, so a comma inside a format string is not taken
    // for an alignment: "{0:#,#}" leaves "0", while "{0,8:x}" leaves "0,8".
    if (std::size_t colon = item.find(':'); colon != std::string_view::npos) {
      item = item.substr(0, colon);  // format strings of the item are not interpreted
    }
    if (std::size_t comma = item.find(','); comma != std::string_view::npos) {
      alignment = item.substr(comma + 1);
      item = item.substr(0, comma);
    }
    std::size_t index = 0;
    auto parsed = std::from_chars(item.data(), item.data() + item.size(), index);
    // The index must be digits from end to end; "{}", "{ 0}", "{-1}" and a number too large for
    // the index type all throw.
    if (item.empty() || parsed.ec != std::errc() || parsed.ptr != item.data() + item.size()) {
      throw FormatException("Input string was not in a correct format.");
    }
    if (index >= args.size()) {
      throw FormatException(
          "Index (zero based) must be greater than or equal to zero and less than the size of "
          "the argument list.");
    }
    std::size_t before = out.size();
    args[index].AppendTo(out);
    if (!alignment.empty()) {
      int width = 0;
      while (!alignment.empty() && alignment.front() == ' ') alignment.remove_prefix(1);
      auto widthParsed =
          std::from_chars(alignment.data(), alignment.data() + alignment.size(), width);
      if (widthParsed.ec != std::errc()) {
        throw FormatException("Input string was not in a correct format.");
      }
      // Width counts bytes and never shortens the text. With 42 as argument, "{0,5}" inserts three
      // spaces before it and "{0,-5}" appends three after it.
      std::size_t written = out.size() - before;
      std::size_t pad = static_cast<std::size_t>(std::abs(width));
      if (written < pad) {
        if (width > 0) {
          out.insert(before, pad - written, ' ');
        } else {
          out.append(pad - written, ' ');
        }
      }
    }
    i = close + 1;
  }
}

std::string MessageArgs::GetMessage() const {
  std::string out;
  AppendMessage(out);
  return out;
}

void MessageArgs::AppendMessage(std::string& out) const {
  switch (argsCount) {
    case 1:
    case 2:
    case 3: {
      std::array<FormatArg, 3> args{arg1, arg2, arg3};
      // The span covers only argsCount entries, so "{2}" with two arguments throws instead of
      // silently adding nothing for the unset third.
      AppendComposite(out, format, std::span<const FormatArg>(args.data(), argsCount));
      return;
    }
    case kParametersArray:
      AppendComposite(out, format, parameters);
      return;
    default:
      // The format is not scanned here, so "{{" keeps both braces and a single brace does not
      // throw.
      out.append(format);
      return;
  }
}

}  // namespace Talvane::FilteredLogger
