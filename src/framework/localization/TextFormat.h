#pragma once
// Composite formatting of translated texts: "{0}", "{1}", ... take the values by
// position, "{{" and "}}" are literal braces; an alignment or format part after the
// index ("{0,5}", "{0:F2}") is accepted and ignored, the values being text already.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Talvane::Localization {

class TextFormat {
 public:
  // The formatted text, or none with `error` set when a placeholder is malformed or
  // names a value that is not there.
  static std::optional<std::string> Format(std::string_view format,
                                           const std::vector<std::string>& values,
                                           std::string* error = nullptr);
};

}  // namespace Talvane::Localization
