#pragma once
// Values a tester set for this run from the QA panel: a key overridden here answers
// GetParameter with its override, before remote and local values, with the origin
// "override". Nothing is stored; the next start reads configuration as usual.
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace rampline::sdk {

class ParameterOverrides {
 public:
  static void Set(std::string_view key, std::string value);
  static void Clear(std::string_view key);
  static void ClearAll();
  static std::optional<std::string_view> Find(std::string_view key);
  static const std::map<std::string, std::string, std::less<>>& All();
};

}  // namespace rampline::sdk
