#pragma once
// The log severities and category rules a person picks when starting the program
// ("--log-level warning --log-filter Talvane.CrossPromo=info"). They outrank the stored
// "logger" node: the node's output takes them as its own severities and first rules.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/CategoryConfig.h"
#include "framework/core/Severity.h"

namespace Talvane::FilteredLogger {

struct LogSelection {
  // The severities of every category no rule below names; absent: the node's own.
  std::optional<Severity> typeFilter;
  // Rules in the order given; each category's own severities.
  std::vector<CategoryConfig> categories;

  bool Empty() const { return !typeFilter && categories.empty(); }
};

// "info", "warning", "error" or "none": the mask of that severity and every one above it.
std::optional<Severity> ParseLogLevel(std::string_view level);

// "CATEGORY[=LEVEL],...": dotted categories, each with its lowest severity (info when not
// given). Answers the problem in one line, or empty when the list is good.
std::string ParseLogFilter(std::string_view filter, std::vector<CategoryConfig>& rules);

}  // namespace Talvane::FilteredLogger
