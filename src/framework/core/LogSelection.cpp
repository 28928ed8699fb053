/*
 * Turns the text of a log level or of a comma-separated category list into severity masks and
 * rules. The list parser cuts out one entry at a time, checks its name and reads its level with
 * the same level parser. It collects the rules in a local list and hands them over only after the
 * last entry passes, so a failed parse leaves the caller's rules as they were.
 */
#include "framework/core/LogSelection.h"

#include <algorithm>

namespace Talvane::FilteredLogger {

// Names must match exactly, in lower case. Other text, the empty one included, gives nullopt,
// which is not the same as the valid mask for "none".
std::optional<Severity> ParseLogLevel(std::string_view level) {
  if (level == "info") return Severity::Info | Severity::Warning | Severity::Error;
  if (level == "warning") return Severity::Warning | Severity::Error;
  if (level == "error") return Severity::Error;
  if (level == "none") return Severity::None;
  return std::nullopt;
}

namespace {

// A dotted name of namespaces, types and functions: no empty part, no spaces.
bool GoodCategory(std::string_view category) {
  if (category.empty() || category.front() == '.' || category.back() == '.') return false;
  if (category.find("..") != std::string_view::npos) return false;
  return std::none_of(category.begin(), category.end(),
                      [](char c) { return c == ' ' || c == '\t' || c == '=' || c == ','; });
}

}  // namespace

std::string ParseLogFilter(std::string_view filter, std::vector<CategoryConfig>& rules) {
  if (filter.empty()) return "--log-filter needs at least one category";
  std::vector<CategoryConfig> parsed;
  std::size_t start = 0;
  // The bound is inclusive so that an empty last entry is seen: in "A," the second start is 2,
  // equal to the size, and the empty name is refused.
  while (start <= filter.size()) {
    std::size_t end = filter.find(',', start);
    if (end == std::string_view::npos) end = filter.size();
    const std::string_view entry = filter.substr(start, end - start);
    const std::size_t equals = entry.find('=');
    // Without '=' the position is npos, so substr takes the whole entry.
    const std::string_view category = entry.substr(0, equals);
    if (!GoodCategory(category)) {
      return "--log-filter: '" + std::string(entry) + "' is not a dotted category name";
    }
    CategoryConfig rule;
    rule.category = std::string(category);
    rule.logTypeFilter = *ParseLogLevel("info");
    if (equals != std::string_view::npos) {
      const std::string_view level = entry.substr(equals + 1);
      const std::optional<Severity> mask = ParseLogLevel(level);
      if (!mask) {
        return "--log-filter: level '" + std::string(level) + "' of " + rule.category +
               " is not info, warning, error or none";
      }
      rule.logTypeFilter = *mask;
    }
    const bool repeated = std::any_of(parsed.begin(), parsed.end(), [&](const CategoryConfig& r) {
      return r.category == rule.category;
    });
    if (repeated) return "--log-filter names " + rule.category + " twice";
    parsed.push_back(std::move(rule));
    start = end + 1;
  }
  rules = std::move(parsed);
  return {};
}

}  // namespace Talvane::FilteredLogger
