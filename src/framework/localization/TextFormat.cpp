/*
 * Replaces numbered placeholders in one pass from left to right, copying other text as it is. A
 * malformed brace or index, or an index without a value, ends the pass through Fail, which drops
 * the partial text and fills in the message if the caller gave a string for it.
 */
#include "framework/localization/TextFormat.h"

namespace Talvane::Localization {
namespace {

std::optional<std::string> Fail(std::string* error, std::string message) {
  if (error) *error = std::move(message);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> TextFormat::Format(std::string_view format,
                                              const std::vector<std::string>& values,
                                              std::string* error) {
  std::string out;
  out.reserve(format.size() + 16);
  for (size_t i = 0; i < format.size(); ++i) {
    const char c = format[i];
    // A closing brace that belongs to a placeholder is consumed further down, so one met here must
    // be half of "}}".
    if (c == '}') {
      if (i + 1 < format.size() && format[i + 1] == '}') {
        out.push_back('}');
        ++i;
        continue;
      }
      return Fail(error, "Input string was not in a correct format.");
    }
    if (c != '{') {
      out.push_back(c);
      continue;
    }
    if (i + 1 < format.size() && format[i + 1] == '{') {
      out.push_back('{');
      ++i;
      continue;
    }
    size_t j = i + 1;
    size_t index = 0;
    bool digits = false;
    while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
      index = index * 10 + static_cast<size_t>(format[j] - '0');
      // Checked after each digit, so a long run of digits cannot overflow index.
      if (index > 1000000) return Fail(error, "Input string was not in a correct format.");
      digits = true;
      ++j;
    }
    while (j < format.size() && format[j] == ' ') ++j;
    if (!digits || j >= format.size()) {
      return Fail(error, "Input string was not in a correct format.");
    }
    if (format[j] == ',' || format[j] == ':') {
      while (j < format.size() && format[j] != '}') {
        if (format[j] == '{') return Fail(error, "Input string was not in a correct format.");
        ++j;
      }
      if (j >= format.size()) return Fail(error, "Input string was not in a correct format.");
    }
    if (format[j] != '}') return Fail(error, "Input string was not in a correct format.");
    if (index >= values.size()) {
      return Fail(error,
                  "Index (zero based) must be greater than or equal to zero and less than the "
                  "size of the argument list.");
    }
    out += values[index];
    // Continues at the closing brace, which the loop's ++i then steps over; for "{1,5}" that skips
    // the ",5" as well.
    i = j;
  }
  return out;
}

}  // namespace Talvane::Localization
